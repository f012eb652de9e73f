// Black-box tests: each case starts a real built program as a child process
// and checks the exact bytes it writes and the status it exits with.
//
//   pointer_demos_test [gtest options] WRITE_DEMO READ_DEMO POINTER_BYTES SYSTEM [EMULATOR...]
//
// The programs need not be built for this machine: POINTER_BYTES is the width
// of their pointers, SYSTEM (linux or windows) the system they are built for,
// and EMULATOR, when given, is the command line that runs them (qemu-user or
// wine, and their options).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// What one system's C runtime makes of the same program, where it differs.
struct System {
  const char* name;
  // What each "\n" the program prints reaches a file as: standard output and
  // standard error are text streams.
  std::string newline;
  // The longest argument a command line may carry there.
  std::size_t longest_argument;
  // Why a 64-bit program's stack may lie below 4 GiB there, or nullptr.
  const char* low_stack;
  // Why a pseudo-terminal does not receive the program's own bytes there, or nullptr.
  const char* terminal_rewritten;
  // Which column of a broken output's reasons is this system's.
  int reasons;
};

const System linux_system{"linux", "\n", 100000, nullptr, nullptr, 0};
// wine is how Windows runs here: it places the stack low, and its console
// rewrites a terminal's text with escape sequences, while the screen shows
// exactly the lesson.
const System windows_system{
    "windows", "\r\n",
    // The whole command line is capped near 32,767 characters.
    30000, "wine places a 64-bit program's stack below 4 GiB",
    "wine's console rewrites what reaches a pseudo-terminal with escape sequences", 1};

// What the command line named; set before any test runs.
struct Programs {
  std::string write_demo;
  std::string read_demo;
  std::size_t pointer_bytes = 0;
  const System* system = &linux_system;
  std::vector<std::string> emulator;
};
Programs programs;

// text as the program's system writes it.
std::string as_written(const std::string& text)
{
  std::string written;
  for (const char character : text) {
    written += character == '\n' ? programs.system->newline : std::string(1, character);
  }
  return written;
}

// A child still running after this long is waiting for something it should
// not, such as input: it is killed and its case fails.
constexpr std::chrono::seconds child_deadline{10};

enum class Input { dev_null, closed, data_waiting, silent_pipe, silent_terminal };
enum class Output { file, terminal, dev_full, closed, hung_up_terminal, pipe_reader_gone };

struct Launch {
  const char* name;
  std::vector<std::string> args;
  Input input = Input::dev_null;
  bool empty_environment = false;
  // Adds the longest argument the programs' system accepts.
  bool longest_argument = false;
  // As some shells and test runners start a program.
  bool sigpipe_ignored = false;
};

struct Outcome {
  std::string out;
  std::string err;
  bool exited = false;  // false when a signal ended the program
  int exit_status = -1;
  int signal = 0;  // the signal that ended it, if one did
};

// Owns one file descriptor, closed on the parent's side when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int descriptor) : fd_(descriptor) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept
  {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  [[nodiscard]] int get() const { return fd_; }
  void reset(int descriptor = -1)
  {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = descriptor;
  }

 private:
  int fd_ = -1;
};

// A file in the temporary directory, gone when the last descriptor closes.
// Output goes to files rather than pipes, so a child can never block on a full
// pipe while the parent waits for it.
Fd temporary_file()
{
  char name[] = "/tmp/pointer_demos_test.XXXXXX";
  Fd file(mkostemp(name, O_CLOEXEC));
  if (file.get() < 0) {
    ADD_FAILURE() << "mkostemp: " << std::strerror(errno);
  } else {
    unlink(name);
  }
  return file;
}

std::string read_all(int descriptor)
{
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(descriptor, chunk, sizeof chunk)) > 0 || (got == -1 && errno == EINTR)) {
    if (got > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
    }
  }
  return text;
}

std::string read_file(int descriptor)
{
  lseek(descriptor, 0, SEEK_SET);
  return read_all(descriptor);
}

// A pseudo-terminal, as a learner's console is. Output processing is off, so
// the master side reads exactly the bytes the program wrote, with no "\n"
// turned into "\r\n".
struct Terminal {
  Fd master;
  Fd slave;
};

Terminal open_terminal()
{
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return {};
  }
  Terminal terminal{Fd(master), Fd(slave)};
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios settings{};
  tcgetattr(slave, &settings);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave, TCSANOW, &settings);
  return terminal;
}

// Waits for the child until the deadline, then kills it. True once it has ended
// by itself, with its status in status.
bool wait_for(pid_t pid, int& status)
{
  const auto deadline = std::chrono::steady_clock::now() + child_deadline;
  for (;;) {
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) {
      return true;
    }
    if (waited == -1 && errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "still running after " << child_deadline.count()
                    << " s (waiting for input?); killed";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Runs command (a program and what precedes it) with launch's arguments,
// environment and standard input, and standard output sent to output.
Outcome run(const std::vector<std::string>& command, const Launch& launch, Output output)
{
  Outcome outcome;
  Fd out;
  Terminal out_terminal;
  Fd err = temporary_file();
  Fd in_pipe_reader;
  Fd in_pipe_writer;  // open until the child ends, when its input is a silent pipe
  Terminal in_terminal;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (output) {
    case Output::file:
      out = temporary_file();
      posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO);
      break;
    case Output::terminal:
      out_terminal = open_terminal();
      posix_spawn_file_actions_adddup2(&actions, out_terminal.slave.get(), STDOUT_FILENO);
      break;
    case Output::hung_up_terminal:
      // With no master side left, every write to the terminal fails with EIO.
      out_terminal = open_terminal();
      out_terminal.master.reset();
      posix_spawn_file_actions_adddup2(&actions, out_terminal.slave.get(), STDOUT_FILENO);
      break;
    case Output::dev_full:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case Output::closed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
    case Output::pipe_reader_gone: {
      int ends[2] = {-1, -1};
      if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        break;
      }
      close(ends[0]);
      out.reset(ends[1]);
      posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO);
      break;
    }
  }
  posix_spawn_file_actions_adddup2(&actions, err.get(), STDERR_FILENO);

  // Never the test runner's own standard input.
  switch (launch.input) {
    case Input::dev_null:
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      break;
    case Input::closed:
      posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
      break;
    case Input::data_waiting:
    case Input::silent_pipe: {
      int ends[2] = {-1, -1};
      if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        break;
      }
      in_pipe_reader.reset(ends[0]);
      in_pipe_writer.reset(ends[1]);
      if (launch.input == Input::data_waiting) {
        // Text that a program reading input would act on, then the end of it.
        const char text[] = "45\n%x %n\ny\n";
        if (write(in_pipe_writer.get(), text, sizeof text - 1) != sizeof text - 1) {
          ADD_FAILURE() << "write: " << std::strerror(errno);
        }
        in_pipe_writer.reset();
      }
      posix_spawn_file_actions_adddup2(&actions, in_pipe_reader.get(), STDIN_FILENO);
      break;
    }
    case Input::silent_terminal:
      in_terminal = open_terminal();
      posix_spawn_file_actions_adddup2(&actions, in_terminal.slave.get(), STDIN_FILENO);
      break;
  }

  std::vector<std::string> words = command;
  words.insert(words.end(), launch.args.begin(), launch.args.end());
  if (launch.longest_argument) {
    words.emplace_back(programs.system->longest_argument, 'x');
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  std::transform(words.begin(), words.end(), std::back_inserter(argv),
                 [](std::string& word) { return word.data(); });
  argv.push_back(nullptr);
  char* no_variables[] = {nullptr};
  char** envp = launch.empty_environment ? no_variables : environ;

  // The runner ignores SIGPIPE; a child gets it back at its default unless
  // the launch ignores it too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (!launch.sigpipe_ignored) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }

  pid_t pid = 0;
  const int spawn_error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawn_error != 0) {
    ADD_FAILURE() << "cannot start " << words[0] << ": " << std::strerror(spawn_error);
    return outcome;
  }
  // The child holds its own copy of the terminal now; with the parent's gone,
  // the master side reads to its end once the child exits.
  out_terminal.slave.reset();
  int status = 0;
  if (wait_for(pid, status)) {
    outcome.exited = WIFEXITED(status);
    outcome.exit_status = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  outcome.out = output == Output::file       ? read_file(out.get())
                : output == Output::terminal ? read_all(out_terminal.master.get())
                                             : "";
  outcome.err = read_file(err.get());
  return outcome;
}

struct Demo {
  const char* name;
  const std::string* program;
  // Where the first address text starts and the character that ends it.
  const char* before_address;
  char after_address;
  // The whole output, given the address digits the program chose to print,
  // with each newline written "\n".
  std::string (*expected)(const std::string& address);
};

const Demo demos[] = {
    {"pointer_write_demo", &programs.write_demo, "End. valor ", ' ',
     [](const std::string& address) {
       return "End. valor " + address + " \nEnd. ponteiro " + address +
              " \nCont. valor  10 \nCont. *ptr 10 \n Cont. valor  45 \nCont. *ptr 45 \n ";
     }},
    {"pointer_read_demo", &programs.read_demo, "", '\n',
     [](const std::string& address) { return address + "\n 7"; }},
};

// The command that starts a demo: its emulator, if any, then the program.
std::vector<std::string> command_for(const Demo& demo)
{
  std::vector<std::string> command = programs.emulator;
  command.push_back(*demo.program);
  return command;
}

// gtest shows a case's parameters in its name; these keep them readable.
void PrintTo(const Demo& demo, std::ostream* out) { *out << demo.name; }
void PrintTo(const Launch& launch, std::ostream* out) { *out << launch.name; }

// The address text at its place in out: everything up to the character
// that follows it, as the system writes that character.
std::string address_in(const Demo& demo, const std::string& out)
{
  const std::string before = demo.before_address;
  if (out.compare(0, before.size(), before) != 0) {
    return "";
  }
  const std::string after = as_written(std::string(1, demo.after_address));
  const std::size_t end = out.find(after, before.size());
  return out.substr(before.size(), end - before.size());
}

// Every address the programs print: the full value in lowercase hex digits,
// with no prefix and no leading zero, and no more digits than a pointer holds.
void expect_address_text(const std::string& address)
{
  EXPECT_FALSE(address.empty());
  EXPECT_EQ(address.find_first_not_of("0123456789abcdef"), std::string::npos) << address;
  EXPECT_NE(address.front(), '0') << address;
  EXPECT_LE(address.size(), 2 * programs.pointer_bytes) << address;
}

// Checks a whole output against the demo's lesson, address text included.
void expect_lesson(const Demo& demo, const std::string& out)
{
  const std::string address = address_in(demo, out);
  expect_address_text(address);
  EXPECT_EQ(out, as_written(demo.expected(address)));
}

std::string test_name(const char* demo, const char* launch)
{
  return std::string(demo) + "_" + launch;
}

// Nothing a program is started with may change what it writes, and nothing
// may make it wait for input.
const Launch ignored_inputs[] = {
    {"no_arguments", {}},
    {"several_arguments", {"one", "two", "three"}},
    {"empty_argument", {""}},
    {"very_long_argument", {}, Input::dev_null, false, true},
    {"format_directives", {"%x%n", "%s%s%s%p"}},
    {"bytes_not_utf8", {"\xff\xfe\xc0\x80"}},
    {"empty_environment", {}, Input::dev_null, true},
    {"stdin_closed", {}, Input::closed},
    {"stdin_data_waiting", {}, Input::data_waiting},
    {"stdin_silent_pipe", {}, Input::silent_pipe},
    {"stdin_silent_terminal", {}, Input::silent_terminal},
};

struct Sink {
  const char* name;
  Output output;
};

// A file is written once, when the program ends; a terminal a line at a time.
const Sink sinks[] = {
    {"to_file", Output::file},
    {"to_terminal", Output::terminal},
};

void PrintTo(const Sink& sink, std::ostream* out) { *out << sink.name; }

class NormalRun : public testing::TestWithParam<std::tuple<Demo, Launch, Sink>> {};

TEST_P(NormalRun, WritesTheWholeLessonAndSucceeds)
{
  const Demo& demo = std::get<0>(GetParam());
  const Launch& launch = std::get<1>(GetParam());
  const Sink& sink = std::get<2>(GetParam());
  if (sink.output == Output::terminal && programs.system->terminal_rewritten != nullptr) {
    GTEST_SKIP() << programs.system->terminal_rewritten;
  }
  const Outcome outcome = run(command_for(demo), launch, sink.output);
  expect_lesson(demo, outcome.out);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Demos, NormalRun,
                         testing::Combine(testing::ValuesIn(demos),
                                          testing::ValuesIn(ignored_inputs),
                                          testing::ValuesIn(sinks)),
                         [](const auto& instance) {
                           return test_name(std::get<0>(instance.param).name,
                                            std::get<1>(instance.param).name) +
                                  "_" + std::get<2>(instance.param).name;
                         });

const Launch plain_launch{"no_arguments", {}};

class AddressText : public testing::TestWithParam<Demo> {};

// A 64-bit program's stack lies above 4 GiB on Linux, natively and under
// qemu-user alike; an address cut to its low 32 bits would not.
TEST_P(AddressText, HoldsAllOfA64BitAddress)
{
  const Demo& demo = GetParam();
  const Outcome outcome = run(command_for(demo), plain_launch, Output::file);
  expect_lesson(demo, outcome.out);
  if (programs.pointer_bytes <= 4) {
    return;
  }
  if (programs.system->low_stack != nullptr) {
    GTEST_SKIP() << programs.system->low_stack;
  }
  const std::string address = address_in(demo, outcome.out);
  ASSERT_FALSE(address.empty());
  EXPECT_GT(std::stoull(address, nullptr, 16), UINT32_MAX) << address;
}

// Without address-space layout randomisation the stack, and valor on it, is
// where it was the last time, so two runs print the same bytes. Linux turns
// it off for setarch -R; wine places the stack the same way every time.
TEST_P(AddressText, IsTheSameOnTwoRunsWithoutRandomisation)
{
  const Demo& demo = GetParam();
  std::vector<std::string> command = command_for(demo);
  if (programs.system == &linux_system) {
    if (!programs.emulator.empty()) {
      GTEST_SKIP() << "the emulator, not the kernel, places an emulated program's stack";
    }
    utsname machine{};
    ASSERT_EQ(uname(&machine), 0) << std::strerror(errno);
    command = {"setarch", machine.machine, "-R", *demo.program};
  }
  const Outcome first = run(command, plain_launch, Output::file);
  if (programs.system == &linux_system && (!first.exited || first.exit_status != 0)) {
    GTEST_SKIP() << "setarch -R cannot run here: " << first.err;
  }
  const Outcome second = run(command, plain_launch, Output::file);
  expect_lesson(demo, first.out);
  EXPECT_EQ(second.out, first.out);
}

INSTANTIATE_TEST_SUITE_P(Demos, AddressText, testing::ValuesIn(demos),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct BrokenOutput {
  const char* name;
  Output output;
  bool sigpipe_ignored;
  // What the program must give as the reason on each system, in System's
  // column order; nullptr where SIGPIPE must end it, silently, as it ends
  // any Unix tool that writes to a pipe nobody reads.
  const char* reasons[2];
};

const BrokenOutput broken_outputs[] = {
    {"stdout_dev_full",
     Output::dev_full,
     false,
     {"No space left on device", "No space left on device"}},
    {"stdout_closed", Output::closed, false, {"Bad file descriptor", "Bad file descriptor"}},
    // A line-buffered write fails here long before the final flush.
    {"stdout_hung_up_terminal",
     Output::hung_up_terminal,
     false,
     {"Input/output error", "Invalid argument"}},
    // Windows has no SIGPIPE: the write fails, however the program was started.
    {"stdout_pipe_reader_gone", Output::pipe_reader_gone, false, {nullptr, "Invalid argument"}},
    {"stdout_pipe_reader_gone_sigpipe_ignored",
     Output::pipe_reader_gone,
     true,
     {"Broken pipe", "Invalid argument"}},
};

void PrintTo(const BrokenOutput& broken, std::ostream* out) { *out << broken.name; }

// A Unix tool that writes to a pipe nobody reads ends by SIGPIPE, silently.
void expect_ended_by_sigpipe(const Outcome& outcome)
{
  EXPECT_EQ(outcome.err, "");
  EXPECT_FALSE(outcome.exited);
  EXPECT_EQ(outcome.signal, SIGPIPE) << strsignal(outcome.signal);
}

// Otherwise the program says why on one line of standard error, and fails.
void expect_write_error(const Demo& demo, const Outcome& outcome, const char* reason)
{
  EXPECT_EQ(outcome.err, as_written(std::string(demo.name) + ": write error: " + reason + "\n"));
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 1);
}

class FailedWrite : public testing::TestWithParam<std::tuple<Demo, BrokenOutput>> {};

TEST_P(FailedWrite, IsReportedOnStderrWithStatusOne)
{
  const Demo& demo = std::get<0>(GetParam());
  const BrokenOutput& broken = std::get<1>(GetParam());
  Launch launch = plain_launch;
  launch.sigpipe_ignored = broken.sigpipe_ignored;
  const Outcome outcome = run(command_for(demo), launch, broken.output);
  const char* reason = broken.reasons[programs.system->reasons];
  if (reason == nullptr) {
    expect_ended_by_sigpipe(outcome);
  } else {
    expect_write_error(demo, outcome, reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Demos, FailedWrite,
                         testing::Combine(testing::ValuesIn(demos),
                                          testing::ValuesIn(broken_outputs)),
                         [](const auto& instance) {
                           return test_name(std::get<0>(instance.param).name,
                                            std::get<1>(instance.param).name);
                         });

}  // namespace

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  // Listing the cases, as CMake does to register them, needs no programs.
  if (testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  const std::string system = argc >= 5 ? argv[4] : "";
  if (system != linux_system.name && system != windows_system.name) {
    std::fprintf(stderr,
                 "usage: %s [gtest options] WRITE_DEMO READ_DEMO POINTER_BYTES linux|windows "
                 "[EMULATOR...]\n",
                 argv[0]);
    return 2;
  }
  programs.write_demo = argv[1];
  programs.read_demo = argv[2];
  programs.pointer_bytes = std::stoul(argv[3]);
  programs.system = system == windows_system.name ? &windows_system : &linux_system;
  programs.emulator.assign(argv + 5, argv + argc);
  // The runner's own writes to a pipe whose reader is gone must fail, not end it.
  std::signal(SIGPIPE, SIG_IGN);
  return RUN_ALL_TESTS();
}
