// Black-box tests: each case starts a real built program as a child process
// and checks the exact bytes it writes and the status it exits with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The width of the programs' pointers, which need not be the test's own.
constexpr std::size_t program_pointer_bytes = DEMO_POINTER_BYTES;

enum class StdoutTarget { captured, dev_full, closed };

struct Launch {
  const char* name;
  std::vector<std::string> args;
  bool empty_environment = false;
  bool stdin_closed = false;
  StdoutTarget stdout_target = StdoutTarget::captured;
};

struct Outcome {
  std::string out;
  std::string err;
  bool exited = false;  // false when a signal ended the program
  int exit_status = -1;
};

std::string read_all(std::FILE* file)
{
  std::rewind(file);
  std::string text;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, got);
  }
  return text;
}

// Output goes to temporary files rather than pipes, so the child can never
// block on a full pipe while the parent waits for it.
Outcome run(const std::string& program, const Launch& launch)
{
  Outcome outcome;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) {
    ADD_FAILURE() << "tmpfile: " << std::strerror(errno);
    return outcome;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (launch.stdout_target) {
    case StdoutTarget::captured:
      posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
      break;
    case StdoutTarget::dev_full:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case StdoutTarget::closed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, fileno(err), STDERR_FILENO);
  if (launch.stdin_closed) {
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  }

  std::vector<std::string> words{program};
  words.insert(words.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  std::transform(words.begin(), words.end(), std::back_inserter(argv),
                 [](std::string& word) { return word.data(); });
  argv.push_back(nullptr);
  char* no_variables[] = {nullptr};
  char** envp = launch.empty_environment ? no_variables : environ;

  pid_t pid = 0;
  const int spawn_error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawn_error);
  } else {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = waitpid(pid, &status, 0);
    } while (waited == -1 && errno == EINTR);
    if (waited == -1) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
    } else {
      outcome.exited = WIFEXITED(status);
      outcome.exit_status = outcome.exited ? WEXITSTATUS(status) : -1;
      outcome.out = read_all(out);
      outcome.err = read_all(err);
    }
  }
  std::fclose(out);
  std::fclose(err);
  return outcome;
}

struct Demo {
  const char* name;
  const char* path;
  // Where the first address text starts and the character that ends it.
  const char* before_address;
  char after_address;
  // The whole output, given the address digits the program chose to print.
  std::string (*expected)(const std::string& address);
};

const Demo demos[] = {
    {"pointer_write_demo", POINTER_WRITE_DEMO_PATH, "End. valor ", ' ',
     [](const std::string& address) {
       return "End. valor " + address + " \nEnd. ponteiro " + address +
              " \nCont. valor  10 \nCont. *ptr 10 \n Cont. valor  45 \nCont. *ptr 45 \n ";
     }},
    {"pointer_read_demo", POINTER_READ_DEMO_PATH, "", '\n',
     [](const std::string& address) { return address + "\n 7"; }},
};

// gtest shows a case's parameters in its name; these keep them readable.
void PrintTo(const Demo& demo, std::ostream* out) { *out << demo.name; }
void PrintTo(const Launch& launch, std::ostream* out) { *out << launch.name; }

std::string address_in(const Demo& demo, const std::string& out)
{
  const std::string before = demo.before_address;
  if (out.compare(0, before.size(), before) != 0) {
    return "";
  }
  const std::size_t end = out.find(demo.after_address, before.size());
  return out.substr(before.size(), end - before.size());
}

std::string test_name(const char* demo, const char* launch)
{
  return std::string(demo) + "_" + launch;
}

// Nothing a program is started with may change what it writes.
const Launch ignored_inputs[] = {
    {"no_arguments", {}},
    {"several_arguments", {"one", "two", "three"}},
    {"empty_argument", {""}},
    {"very_long_argument", {std::string(100000, 'x')}},
    {"format_directives", {"%x%n", "%s%s%s%p"}},
    {"bytes_not_utf8", {"\xff\xfe\xc0\x80"}},
    {"empty_environment", {}, true},
    {"stdin_closed", {}, false, true},
};

class NormalRun : public testing::TestWithParam<std::tuple<Demo, Launch>> {};

TEST_P(NormalRun, WritesTheWholeLessonAndSucceeds)
{
  const Demo& demo = std::get<0>(GetParam());
  const Launch& launch = std::get<1>(GetParam());
  const Outcome outcome = run(demo.path, launch);
  EXPECT_EQ(outcome.out, demo.expected(address_in(demo, outcome.out)));
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Demos, NormalRun, testing::Combine(testing::ValuesIn(demos), testing::ValuesIn(ignored_inputs)),
    [](const auto& instance) {
      return test_name(std::get<0>(instance.param).name, std::get<1>(instance.param).name);
    });

class AddressText : public testing::TestWithParam<Demo> {};

TEST_P(AddressText, IsTheFullAddressInLowercaseHexWithoutLeadingZeros)
{
  const Demo& demo = GetParam();
  const std::string address = address_in(demo, run(demo.path, {"no_arguments", {}}).out);

  ASSERT_FALSE(address.empty());
  EXPECT_EQ(address.find_first_not_of("0123456789abcdef"), std::string::npos) << address;
  EXPECT_NE(address.front(), '0') << address;
  ASSERT_LE(address.size(), 2 * program_pointer_bytes) << address;

  // A 64-bit program's stack lies above 4 GiB when the test's own does; an
  // address cut to its low 32 bits would not.
  const std::int32_t local = 0;
  if (program_pointer_bytes > 4 && reinterpret_cast<std::uintptr_t>(&local) > UINT32_MAX) {
    EXPECT_GT(std::stoull(address, nullptr, 16), UINT32_MAX) << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Demos, AddressText, testing::ValuesIn(demos),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct BrokenOutput {
  const char* name;
  StdoutTarget target;
  int error;
};

const BrokenOutput broken_outputs[] = {
    {"stdout_dev_full", StdoutTarget::dev_full, ENOSPC},
    {"stdout_closed", StdoutTarget::closed, EBADF},
};

void PrintTo(const BrokenOutput& broken, std::ostream* out) { *out << broken.name; }

class FailedWrite : public testing::TestWithParam<std::tuple<Demo, BrokenOutput>> {};

TEST_P(FailedWrite, IsReportedOnStderrWithStatusOne)
{
  const Demo& demo = std::get<0>(GetParam());
  const BrokenOutput& broken = std::get<1>(GetParam());
  Launch launch{broken.name, {}};
  launch.stdout_target = broken.target;
  const Outcome outcome = run(demo.path, launch);
  EXPECT_EQ(outcome.err,
            std::string(demo.name) + ": write error: " + std::strerror(broken.error) + "\n");
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Demos, FailedWrite,
                         testing::Combine(testing::ValuesIn(demos),
                                          testing::ValuesIn(broken_outputs)),
                         [](const auto& instance) {
                           return test_name(std::get<0>(instance.param).name,
                                            std::get<1>(instance.param).name);
                         });

}  // namespace
