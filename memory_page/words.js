// Every word the memory page shows, in each of its two languages, in one
// place: tests/memory_page/page_model.mjs holds the two tables to the same
// keys, each sentence to the same arguments.
"use strict";

// Every word the page shows, in each of its two languages. The keys of the
// plain strings are the data-text attributes of page.html.
const TEXT = {
  en: {
    switch_to: "Em português",
    switch_lang: "pt-BR",
    title: (program) => `${program}: memory step by step`,
    untitled: "Memory step by step",
    controls: "Steps",
    previous: "← Previous",
    next: "Next →",
    counter: (n, m) => `step ${n} of ${m}`,
    keys: "Keys: ← → a step, Home End, Space plays or pauses; a click on a line runs on to it",
    slider: "Step",
    bytes_control: "Bytes",
    no_end: "(no '\\0' in the array: its text runs on past its end)",
    key_changed: "changed by the last step",
    key_stored: "stored again by the last step, with the bytes it held",
    key_leftover: "leftover bytes: the program has stored nothing there yet",
    key_freed: "a block given back (freed)",
    key_leaked: "a block never given back",
    play: "▶ Play",
    pause: "⏸ Pause",
    pace: "Pace",
    pace_slow: "a step every 2 s",
    pace_normal: "a step a second",
    pace_fast: "two steps a second",
    not_again: (line) => `Line ${line} does not run again after this step.`,
    size_elsewhere: "elsewhere",
    sizes_on: (sizes) => sizes.map(([row, size]) => `${size === 1 ? "1 byte" : size + " bytes"} on ${row}`).join(", "),
    differences: (found) => `What differs between the machines, beside the addresses: ${found.join("; ")}.`,
    no_differences: "Beside the addresses, nothing this program uses differs between the machines.",
    differs_order: (orders) => `the byte order, ${orders.map(([order, rows]) => `${order}-endian on ${rows}`).join(", ")}`,
    differs_pointer: (sizes) => `a pointer, ${sizes.map(([size, rows]) => `${size} bytes on ${rows}`).join(", ")}`,
    differs_type: (name, sizes) =>
      `${name}, ${sizes.map(([size, rows]) => `${size === 1 ? "1 byte" : size + " bytes"} on ${rows}`).join(", ")}`,
    parting: (lines) =>
      `Here the runs part: ${lines.map(([row, line]) => (line === null ? `${row}'s run has ended` : `line ${line} runs next on ${row}`)).join(", ")}. From here on each run takes its own steps.`,
    parted: (n) => `The runs parted at step ${n}: from there on each takes its own steps.`,
    run_over: (n) => `This run ended at its step ${n}, which stays shown.`,
    source: "Source",
    legend_next: "runs next",
    legend_ran: "just ran",
    memory: "Memory",
    memory_legend:
      "Higher addresses above. In each box, one cell per byte, lowest address first; " +
      "the bytes the last step changed have a thick border.",
    regions: {
      stack: "The stack: a frame for each function call",
      heap: "The heap: blocks the program allocated",
      static: "Static storage: globals and static variables",
      literal: "Read-only data: string literals",
      arguments: "The program's arguments, as the system laid them out before main began",
    },
    fold_open: "fold",
    fold_closed: "unfold",
    frame: (name, line) => (line ? `${name}, called on line ${line}` : name),
    deeper: (depth) => `The calls go deeper than the ${depth} frames drawn (memstep --depth).`,
    type: "type",
    size: "size",
    bytes: (n) => (n === 1 ? "1 byte" : `${n} bytes`),
    address: "address",
    value: "value",
    kinds: {
      parameter: "parameter",
      static: "static variable",
      global: "global variable",
      reference: "reference",
      closure: "the lambda's object, with its captures",
    },
    block_title: (size, by, line) =>
      `a block of ${size === 1 ? "1 byte" : size + " bytes"} from ${by}` + (line ? `, line ${line}` : ""),
    a_block: (size) => (size === 1 ? "a block of 1 byte" : `a block of ${size} bytes`),
    literal_title: (text) => `the string literal ${text}`,
    arguments_title: (n) =>
      `the arguments' array: ${n === 1 ? "a pointer" : n + " pointers"} to their texts, then a null pointer`,
    argument_title: (index, text) =>
      (index === 0 ? `argument 0, the program's name: ${text}` : `argument ${index}: ${text}`),
    freed: (line) => `freed on line ${line}: its bytes belong to the allocator again`,
    freed_short: "freed",
    no_value: "no value yet",
    no_value_note: "The program has not stored into it yet: its bytes are leftovers, whatever was there before.",
    unknown_value: "cannot tell",
    unknown_note:
      "Declared without a value; this page cannot tell whether the program has stored into it yet " +
      "(a store of the very bytes that were there leaves no trace here), so its bytes may be leftovers.",
    before_value: "not declared yet",
    before_note: (line) => `Its declaration, on line ${line}, has not run yet: its bytes are leftovers.`,
    unconstructed: "not constructed yet",
    unconstructed_note: (line) =>
      `Its declaration, on line ${line}, has not run yet: the object is not constructed, and its bytes are leftovers.`,
    partly: "Some of its parts hold values, some not yet.",
    register: "kept in a register, not in memory",
    optimized_out: "cannot be read at this step: the compiler keeps no value of it here (optimised out)",
    reference_of: (name, target) => `${name} is another name for ${target}: what the program does to ${name}, it does to ${target}.`,
    reference_unset: (name) => `${name} refers to nothing yet: its declaration has not run.`,
    capture_value: (name, target) =>
      `${name} is the lambda's own copy of ${name}, made when the lambda was made: it is ${target}, in the lambda's object.`,
    capture_reference: (name, target) =>
      `${name} is the lambda's reference to ${target}: what the lambda does to ${name}, it does to ${target}.`,
    node_of: {
      list: (c) => `a node of ${c}`,
      tree: (c) => `a node of ${c}`,
      control: (c) => `the control block of ${c}`,
    },
    node_holds: {
      element: (node, value) => `${node} holding ${value}`,
      pair: (node, key, value) => `${node} holding the key ${key} and the value ${value}`,
      shared: (node, name, value) => `${node}, which holds ${name} (${value})`,
    },
    node_title: (node, block) => `${node}, in ${block}`,
    node_parts: { element: "element", key: "key", value: "value" },
    cells: (name) => `bytes of ${name}, lowest address first`,
    changed: "changed by the last step",
    stored_same: "stored by the last step, with the bytes it already held",
    leftover: "leftover",
    terminator: "the terminating '\\0'",
    gap: (n) => (n === 1 ? "1 byte that holds no variable" : `${n} bytes that hold no variable`),
    more_elements: (n, first, last) => `${n} more elements, ${first} to ${last}: show them`,
    kept_bytes: (n, size, what) =>
      `Only the first ${n} bytes of this ${size}-byte ${{ array: "array", block: "block", variable: "variable" }[what]} ` +
      "are drawn: memstep keeps no more of one object.",
    fewer_elements: "show fewer elements",
    vector: (size, capacity) => `${size} element${size === 1 ? "" : "s"}, room for ${capacity}`,
    vector_parts: ["start", "end of the elements", "end of the room"],
    string: (text) => `the text ${text}`,
    string_parts: ["pointer to the text", "length", "the string's own room"],
    not_in_use: "not in use",
    padding: "padding",
    bit_fields: "bit fields",
    bits: (n, digits) => `(${n === 1 ? "1 bit" : n + " bits"}: ${digits})`,
    bits_shared: (names) =>
      `${names} share these bytes: each holds its own bits of them, so a store into one changes its bits ` +
      "and leaves the others' as they were.",
    bits_alone: (name) =>
      `${name} holds only some of the bits of these bytes: a store into it changes those bits, not the whole bytes.`,
    library_blocks: (n, size) =>
      `The C library's own ${n === 1 ? "block" : n + " blocks"} (${size} bytes): its buffers for output and input, not the program's`,
    little: "This machine keeps the least significant byte first, at the lowest address (little-endian).",
    big: "This machine keeps the most significant byte first, at the lowest address (big-endian).",
    width: (n, order) =>
      `A pointer here is ${n} bytes, the ${order} byte first: its cells are the address it holds.`,
    least: "least significant",
    most: "most significant",
    null_value: "null",
    pointer_to: (p, t, a, n, order, whole) =>
      `The ${n} cells of ${p} hold the address of ${whole ? "the variable " : ""}${t}, ${a}, the ${order} byte first. ` +
      `The arrow goes from ${p} to ${t}.`,
    pointer_into: (p, n, t, a) =>
      `${p} holds the address ${a}, ${n} byte${n === 1 ? "" : "s"} after the start of ${t}.`,
    pointer_past_end: (p, t, count) =>
      `${p} holds the address just past the end of ${t}: there is no element there (${t} has ${count}), ` +
      `and *${p} would use memory that is not ${t}'s.`,
    pointer_past_end_other: (p, o, t) =>
      `${p} holds the address of ${o}, which is also the address just past the end of ${t}. The arrow goes from ${p} to ${o}.`,
    pointer_freed: (p, line) =>
      `${p} is dangling: it holds an address in a block freed on line ${line}; *${p} would use memory the program gave back.`,
    pointer_returned: (p, t, f) =>
      `${p} is dangling: it holds the address of ${t}, a variable of ${f}, which has returned; that memory is no longer ${t}'s.`,
    pointer_out_of_scope: (p, t) =>
      `${p} holds the address of ${t}, whose block has ended: ${t} no longer exists.`,
    pointer_null: (p) => `${p} is null: it points at nothing, and *${p} would be an error.`,
    pointer_past_end_there: (p, t, count, o) =>
      `${p} holds the address just past the end of ${t}: there is no element there (${t} has ${count}). ` +
      `${o} happens to lie at that address, right after ${t}; *${p} would use memory that is not ${t}'s.`,
    pointer_code: (p) => `${p} holds the address of a function's code.`,
    pointer_function: (p, f, file) =>
      `${p} holds the address of the function ${f}` + (file ? `, in ${file}` : "") + `: a call through ${p} runs ${f}.`,
    pointer_library: (p) => `${p} holds an address in one of the C library's own blocks.`,
    pointer_elsewhere: (p, a) => `${p} holds the address ${a}, which is in none of the boxes drawn.`,
    pointer_leftover: (p) =>
      `${p} holds leftover bytes, not an address the program stored: it may point anywhere, so no arrow is drawn.`,
    pointer_unknown: (p, a) =>
      `This page cannot tell whether the program has stored into ${p} yet: if not, its bytes (${a}) are leftovers ` +
      `and it may point anywhere, so no arrow is drawn.`,
    vector_holds: (v, n, c) =>
      `${v} keeps its ${n} element${n === 1 ? "" : "s"} in a block on the heap, with room for ${c}.`,
    vector_empty: (v) => `${v} is empty: it has no block yet.`,
    string_holds: (s, text, own) =>
      `${s} holds the text ${text}` + (own ? ", in its own bytes." : ", in a block on the heap."),
    unset_read: (line, name) =>
      `Line ${line} read ${name} before the program stored into it: what it read are leftover bytes.`,
    leaks: (list) => `Blocks never freed: ${list}.`,
    overflow: (line, who, size, at, beyond, past, what, room, into) =>
      `Line ${line}: ${who} wrote ${size === 1 ? "1 byte" : size + " bytes"} at ${at}, ` +
      `${beyond === 1 ? "1 of them" : beyond + " of them"} ${past ? "past the end" : "before the start"} of ${what}, ` +
      `which has ${room === 1 ? "1 byte" : room + " bytes"}: into ${into}.`,
    by_program: "the program's own store",
    by_function: (name) => name,
    into_value: (name, before, now) => `${name} (${before} before, ${now} now)`,
    into_bytes: (name, n) => `${n === 1 ? "1 byte" : n + " bytes"} of ${name}`,
    into_nothing: (n) => `${n === 1 ? "1 byte" : n + " bytes"} that belong to no variable or block drawn`,
    and: "and",
    freed_read: (line, n, offset, block, freedOn) =>
      `Line ${line} read ${n === 1 ? "1 byte" : n + " bytes"} at +${offset} of ${block}, freed on line ${freedOn}: ` +
      "that memory is no longer the program's, and what it read is whatever the allocator left there.",
    freed_write: (line, n, offset, block, freedOn) =>
      `Line ${line} wrote ${n === 1 ? "1 byte" : n + " bytes"} at +${offset} of ${block}, freed on line ${freedOn}: ` +
      "that memory is no longer the program's, and the allocator may hand it out again or keep its own data there.",
    mismatch: (line, block, freed, made, pair) =>
      `Line ${line} gave back, with ${freed}, ${block}; a block from ${made} is given back with ${pair}, ` +
      "and any other way is undefined behaviour.",
    leak_mark: "never freed",
    leak_note: "The program ended without freeing this block: a memory leak.",
    reads_note:
      "On this machine the page cannot tell the program's reads, so a read of a freed block is not named here.",
    start: (line) => `Nothing has run yet; line ${line} runs next.`,
    ran: (line) => `Line ${line} ran.`,
    runs_next: (line) => `Line ${line} runs next.`,
    called: (name) => `${name} is called.`,
    returns: (name) => `${name} returns.`,
    returned: (name, value) => `${name} returned ${value}.`,
    changed_objects: (names) => `Bytes changed: ${names}.`,
    made_block: (by, size) => `${by} gave a block of ${size === 1 ? "1 byte" : size + " bytes"}.`,
    freed_block: (by, line) => `${by} gave back the block of line ${line}.`,
    moved_block: (line) => `realloc moved the block of line ${line} to a new one, and gave the old one back.`,
    step: (n, m) => `Step ${n} of ${m}.`,
    ended_exit: (status) => `The program ended with status ${status}${status === 0 ? "." : ": not 0, which says it failed."}`,
    ended_signal: (name, meaning, line) =>
      `On line ${line}, the signal ${name} ended the program: ${meaning}.`,
    ended_exception: (name, meaning, line) =>
      `On line ${line}, Windows stopped the program with the exception ${name}: ${meaning}.`,
    at_address: (a) => ` (at the address ${a})`,
    at_no_address: " (at an address this machine cannot use at all, so the system does not say which)",
    meanings: {
      SIGSEGV: "the program used memory it may not use",
      SIGBUS: "the program used an address the machine cannot reach",
      SIGFPE: "an arithmetic error, such as a division by zero",
      SIGABRT: "the program stopped itself: abort, a failed assert, or a check of the C library",
      SIGILL: "the machine met an instruction it cannot run",
      SIGXFSZ: "the program wrote a file larger than memstep allows (64 MiB)",
      ACCESS_VIOLATION: "the program used memory it may not use",
      INTEGER_DIVIDE_BY_ZERO: "a division by zero",
      other: "a signal the program did not handle",
    },
    limit_steps: (n) =>
      `The recording stopped here, at its limit of ${n} steps (memstep --steps): ` +
      "a loop that runs long, or never ends, often reaches it.",
    limit_line: (line, s) =>
      `Line ${line} did not end within ${s} s, so the recording stopped there (memstep --line-time): ` +
      "a loop that never ends does that, and so do a long computation and a wait for input from memstep -i - that has not come.",
    limit_total: (s) =>
      `The recording stopped after ${s} s in all (memstep --time): a program that runs long, or waits for input from memstep -i -, does that.`,
    limit_processes: (line, n) =>
      `On line ${line}, the program had started more than ${n} processes, so the recording stopped there: ` +
      "a fork in a loop that does not end does that.",
    limit_interrupted: (line) => `The recording was stopped here, on line ${line}, by whoever ran memstep.`,
    limit_page: (mb) =>
      `The page ends here: with the next step it would weigh more than ${mb} MB, which a browser may not open. ` +
      "A program that changes much of its memory at every step does that.",
    limit_memory: (line, n) =>
      `On line ${line}, the program used more than ${n} MiB of memory, so the recording stopped there (memstep --memory).`,
    ended_exec: (line, program) =>
      `On line ${line}, the program replaced itself with ${program} (exec): the recording ends there, ` +
      "since what runs now is another program.",
    ended_lost: (line) =>
      `After line ${line}, gdb lost sight of the program, so the recording ends there: ` +
      "under qemu-user, a program that replaces itself with another (exec) does that.",
    no_sandbox: "This run was recorded without a sandbox: the program could use all of the files of whoever ran it.",
    output: "Output so far",
    output_empty: "Nothing written yet.",
    output_cut: "The output was cut: it was too long to keep whole.",
    input_legend: "What the program read from its input is shown as a terminal echoes it, underlined.",
    wine_note:
      "This run was under wine, so the output's timing is wine's: " +
      "a real Windows console may hold a pipe's output until the end.",
    machine: "The machine of this run",
    row: "row of the table of machines",
    architecture: "architecture",
    system: "system",
    pointer_bytes: "pointer size",
    byte_order: "byte order",
    compiler: "compiler",
    runner: "run by",
    none: "none",
    unknown: "unknown",
    little_name: "little-endian (least significant byte first)",
    big_name: "big-endian (most significant byte first)",
    native: "natively, on this machine",
    "qemu-user": "qemu-user, which emulates the machine",
    wine: "wine, which runs Windows programs",
    remake: "This page was made with:",
    no_trace: "This page holds no recorded run.",
    other_format: (had, reads) =>
      `This page was made by another memstep: its run is written in format ${had}, and this page reads format ${reads}.`,
  },
  "pt-BR": {
    switch_to: "In English",
    switch_lang: "en",
    title: (program) => `${program}: a memória passo a passo`,
    untitled: "A memória passo a passo",
    controls: "Passos",
    previous: "← Anterior",
    next: "Próximo →",
    counter: (n, m) => `passo ${n} de ${m}`,
    keys: "Teclas: ← → um passo, Home End, Espaço reproduz ou pausa; um clique numa linha avança até ela",
    slider: "Passo",
    bytes_control: "Mostrar bytes",
    no_end: "(nenhum '\\0' no array: o texto continua além do fim dele)",
    key_changed: "mudou no último passo",
    key_stored: "gravado de novo no último passo, com os mesmos bytes",
    key_leftover: "bytes residuais: o programa ainda não gravou nada ali",
    key_freed: "um bloco devolvido (liberado)",
    key_leaked: "um bloco nunca devolvido",
    play: "▶ Reproduzir",
    pause: "⏸ Pausar",
    pace: "Ritmo",
    pace_slow: "um passo a cada 2 s",
    pace_normal: "um passo por segundo",
    pace_fast: "dois passos por segundo",
    not_again: (line) => `A linha ${line} não é executada de novo depois deste passo.`,
    size_elsewhere: "em outras máquinas",
    sizes_on: (sizes) => sizes.map(([row, size]) => `${size === 1 ? "1 byte" : size + " bytes"} no ${row}`).join(", "),
    differences: (found) => `O que muda entre as máquinas, além dos endereços: ${found.join("; ")}.`,
    no_differences: "Além dos endereços, nada do que este programa usa muda entre as máquinas.",
    differs_order: (orders) => `a ordem dos bytes, ${orders.map(([order, rows]) => `${order}-endian no ${rows}`).join(", ")}`,
    differs_pointer: (sizes) => `um ponteiro, ${sizes.map(([size, rows]) => `${size} bytes no ${rows}`).join(", ")}`,
    differs_type: (name, sizes) =>
      `${name}, ${sizes.map(([size, rows]) => `${size === 1 ? "1 byte" : size + " bytes"} no ${rows}`).join(", ")}`,
    parting: (lines) =>
      `Aqui as execuções se separam: ${lines.map(([row, line]) => (line === null ? `a execução no ${row} terminou` : `a próxima linha no ${row} é a ${line}`)).join(", ")}. Daqui em diante cada execução segue com os seus próprios passos.`,
    parted: (n) => `As execuções se separaram no passo ${n}: dali em diante cada uma segue com os seus próprios passos.`,
    run_over: (n) => `Esta execução terminou no seu passo ${n}, que continua sendo mostrado.`,
    source: "Código-fonte",
    legend_next: "próxima linha a ser executada",
    legend_ran: "linha que acabou de ser executada",
    memory: "Memória",
    memory_legend:
      "Endereços mais altos acima. Em cada caixa, uma célula por byte, do endereço mais baixo ao mais alto; " +
      "os bytes que o último passo mudou têm borda grossa.",
    regions: {
      stack: "A pilha: um quadro para cada chamada de função",
      heap: "O heap: blocos que o programa alocou",
      static: "Memória estática: variáveis globais e estáticas",
      literal: "Dados somente leitura: literais de string",
      arguments: "Os argumentos do programa, como o sistema os deixou antes de main começar",
    },
    fold_open: "recolher",
    fold_closed: "expandir",
    frame: (name, line) => (line ? `${name}, chamada na linha ${line}` : name),
    deeper: (depth) => `Há chamadas mais profundas que os ${depth} quadros desenhados (memstep --depth).`,
    type: "tipo",
    size: "tamanho",
    bytes: (n) => (n === 1 ? "1 byte" : `${n} bytes`),
    address: "endereço",
    value: "valor",
    kinds: {
      parameter: "parâmetro",
      static: "variável estática",
      global: "variável global",
      reference: "referência",
      closure: "o objeto da lambda, com as capturas",
    },
    block_title: (size, by, line) =>
      `um bloco de ${size === 1 ? "1 byte" : size + " bytes"} alocado com ${by}` + (line ? ` na linha ${line}` : ""),
    a_block: (size) => (size === 1 ? "um bloco de 1 byte" : `um bloco de ${size} bytes`),
    literal_title: (text) => `o literal de string ${text}`,
    arguments_title: (n) =>
      `o vetor dos argumentos: ${n === 1 ? "um ponteiro" : n + " ponteiros"} para os textos deles, ` +
      "e depois um ponteiro nulo",
    argument_title: (index, text) =>
      (index === 0 ? `argumento 0, o nome do programa: ${text}` : `argumento ${index}: ${text}`),
    freed: (line) => `liberado na linha ${line}: os bytes dele voltaram para o alocador`,
    freed_short: "liberado",
    no_value: "ainda não inicializado",
    no_value_note:
      "O programa ainda não armazenou nada aqui: estes bytes são residuais, sobras do que havia antes nesta memória.",
    unknown_value: "não é possível saber",
    unknown_note:
      "Declarada sem valor inicial: esta página não tem como saber se o programa já a inicializou " +
      "(armazenar nela exatamente os bytes que já estavam ali não deixa rastro), então os bytes dela podem ser residuais.",
    before_value: "declaração ainda não executada",
    before_note: (line) => `A declaração, na linha ${line}, ainda não foi executada: estes bytes são residuais.`,
    unconstructed: "ainda não construído",
    unconstructed_note: (line) =>
      `A declaração, na linha ${line}, ainda não foi executada: o objeto ainda não foi construído, e estes bytes são residuais.`,
    partly: "Algumas partes já foram inicializadas, outras ainda não.",
    register: "guardada num registrador, não na memória",
    optimized_out: "não pode ser lida neste passo: aqui o compilador não guarda o valor dela (eliminada pela otimização)",
    reference_of: (name, target) =>
      `${name} é outro nome para ${target}: o que o programa faz com ${name}, faz com ${target}.`,
    reference_unset: (name) => `${name} ainda não se refere a nada: a declaração dela ainda não foi executada.`,
    capture_value: (name, target) =>
      `${name} é a cópia de ${name} que a lambda guarda, feita quando a lambda foi criada: é ${target}, ` +
      "dentro do objeto da lambda.",
    capture_reference: (name, target) =>
      `${name} é a referência da lambda a ${target}: o que a lambda faz com ${name}, faz com ${target}.`,
    node_of: {
      list: (c) => `um nó de ${c}`,
      tree: (c) => `um nó de ${c}`,
      control: (c) => `o bloco de controle de ${c}`,
    },
    node_holds: {
      element: (node, value) => `${node} que guarda ${value}`,
      pair: (node, key, value) => `${node} que guarda a chave ${key} e o valor ${value}`,
      shared: (node, name, value) => `${node}, que guarda ${name} (${value})`,
    },
    node_title: (node, block) => `${node}, em ${block}`,
    node_parts: { element: "elemento", key: "chave", value: "valor" },
    cells: (name) => `bytes de ${name}, do endereço mais baixo ao mais alto`,
    changed: "mudou no último passo",
    stored_same: "armazenado de novo no último passo, com o mesmo valor que já tinha",
    leftover: "residual",
    terminator: "o '\\0' que termina a string",
    gap: (n) =>
      (n === 1 ? "1 byte que não pertence a nenhuma variável local" : `${n} bytes que não pertencem a nenhuma variável local`),
    more_elements: (n, first, last) => `mostrar mais ${n} elementos, de ${first} a ${last}`,
    kept_bytes: (n, size, what) =>
      `Só os primeiros ${n} bytes ${{ array: "deste vetor", block: "deste bloco", variable: "desta variável" }[what]} ` +
      `de ${size} bytes são mostrados: o memstep não guarda mais do que isso de um mesmo objeto.`,
    fewer_elements: "mostrar menos elementos",
    vector: (size, capacity) => `${size} elemento${size === 1 ? "" : "s"}, espaço para ${capacity}`,
    vector_parts: ["início", "fim dos elementos", "fim do espaço reservado"],
    string: (text) => `o texto ${text}`,
    string_parts: ["ponteiro para o texto", "comprimento", "espaço interno da string"],
    not_in_use: "não usado",
    padding: "preenchimento",
    bit_fields: "campos de bits",
    bits: (n, digits) => `(${n === 1 ? "1 bit" : n + " bits"}: ${digits})`,
    bits_shared: (names) =>
      `${names} compartilham estes bytes: cada um guarda os seus próprios bits deles, então armazenar num deles ` +
      "muda os bits dele e deixa os dos outros como estavam.",
    bits_alone: (name) =>
      `${name} ocupa só alguns dos bits destes bytes: armazenar nele muda esses bits, não os bytes inteiros.`,
    library_blocks: (n, size) =>
      `${n === 1 ? "O bloco" : "Os " + n + " blocos"} da própria biblioteca C (${size} bytes): ` +
      "os buffers de saída e de entrada dela, não do programa",
    little: "Esta máquina guarda primeiro o byte menos significativo, no endereço mais baixo (little-endian).",
    big: "Esta máquina guarda primeiro o byte mais significativo, no endereço mais baixo (big-endian).",
    width: (n, order) =>
      `Aqui um ponteiro ocupa ${n} bytes, com o byte ${order} primeiro: as células dele formam o endereço que ele guarda.`,
    least: "menos significativo",
    most: "mais significativo",
    null_value: "nulo",
    pointer_to: (p, t, a, n, order, whole) =>
      `As ${n} células de ${p} guardam o endereço ${whole ? "da variável " : "de "}${t}, ${a}, ` +
      `com o byte ${order} primeiro. A seta vai de ${p} até ${t}.`,
    pointer_into: (p, n, t, a) =>
      `${p} guarda o endereço ${a}, que fica ${n} byte${n === 1 ? "" : "s"} depois do início de ${t}.`,
    pointer_past_end: (p, t, count) =>
      `${p} guarda o endereço logo depois do fim de ${t}: ali não há elemento nenhum (${t} tem ${count}), ` +
      `e *${p} acessaria memória que não pertence a ${t}.`,
    pointer_past_end_other: (p, o, t) =>
      `${p} guarda o endereço de ${o}, que é também o endereço logo depois do fim de ${t}. A seta vai de ${p} até ${o}.`,
    pointer_freed: (p, line) =>
      `${p} é um ponteiro pendente: guarda um endereço num bloco liberado na linha ${line}; ` +
      `*${p} acessaria memória que o programa já devolveu.`,
    pointer_returned: (p, t, f) =>
      `${p} é um ponteiro pendente: guarda o endereço de ${t}, variável local de ${f}, uma função que já retornou; ` +
      `essa memória não pertence mais a ${t}.`,
    pointer_out_of_scope: (p, t) =>
      `${p} guarda o endereço de ${t}, mas o bloco { } em que a variável ${t} foi declarada já terminou: ` +
      `${t} não existe mais.`,
    pointer_null: (p) => `${p} é nulo: não aponta para nada, e *${p} seria um erro.`,
    pointer_past_end_there: (p, t, count, o) =>
      `${p} guarda o endereço logo depois do fim de ${t}: ali não há elemento nenhum (${t} tem ${count}). ` +
      `Por acaso ${o} fica nesse endereço, logo depois de ${t}; *${p} acessaria memória que não pertence a ${t}.`,
    pointer_code: (p) => `${p} guarda o endereço do código de uma função.`,
    pointer_function: (p, f, file) =>
      `${p} guarda o endereço da função ${f}` + (file ? `, de ${file}` : "") +
      `: uma chamada por meio de ${p} executa ${f}.`,
    pointer_library: (p) => `${p} guarda um endereço num dos blocos da própria biblioteca C.`,
    pointer_elsewhere: (p, a) => `${p} guarda o endereço ${a}, que não está em nenhuma das caixas desenhadas.`,
    pointer_leftover: (p) =>
      `${p} guarda bytes residuais, não um endereço que o programa armazenou: pode apontar para qualquer lugar, ` +
      "por isso nenhuma seta é desenhada.",
    pointer_unknown: (p, a) =>
      `Esta página não tem como saber se o programa já inicializou ${p}: se não inicializou, os bytes dele (${a}) ` +
      "são residuais e ele pode apontar para qualquer lugar, por isso nenhuma seta é desenhada.",
    vector_holds: (v, n, c) =>
      `${v} guarda ${n} elemento${n === 1 ? "" : "s"} num bloco no heap, com espaço para ${c}.`,
    vector_empty: (v) => `${v} está vazio: ainda não tem bloco.`,
    string_holds: (s, text, own) =>
      `${s} guarda o texto ${text}` + (own ? ", nos próprios bytes." : ", num bloco no heap."),
    unset_read: (line, name) =>
      `A linha ${line} leu o conteúdo de ${name} antes da inicialização: o que ela leu foram bytes residuais.`,
    leaks: (list) => `Blocos nunca liberados: ${list}.`,
    overflow: (line, who, size, at, beyond, past, what, room, into) =>
      `Linha ${line}: ${who} escreveu ${size === 1 ? "1 byte" : size + " bytes"} em ${at}, ` +
      `${beyond === 1 ? "1 deles" : beyond + " deles"} ${past ? "depois do fim" : "antes do início"} de ${what}, ` +
      `que tem ${room === 1 ? "1 byte" : room + " bytes"}: em ${into}.`,
    by_program: "um armazenamento do próprio programa",
    by_function: (name) => `a função ${name}`,
    into_value: (name, before, now) => `${name} (antes ${before}, agora ${now})`,
    into_bytes: (name, n) => `${n === 1 ? "1 byte" : n + " bytes"} de ${name}`,
    into_nothing: (n) =>
      `${n === 1 ? "1 byte que não pertence" : n + " bytes que não pertencem"} a nenhuma variável ou bloco desenhado`,
    and: "e",
    freed_read: (line, n, offset, block, freedOn) =>
      `A linha ${line} leu ${n === 1 ? "1 byte" : n + " bytes"} em +${offset} de ${block}, liberado na linha ${freedOn}: ` +
      "essa memória não pertence mais ao programa, e o que ela leu é o que o alocador deixou ali.",
    freed_write: (line, n, offset, block, freedOn) =>
      `A linha ${line} escreveu ${n === 1 ? "1 byte" : n + " bytes"} em +${offset} de ${block}, liberado na linha ` +
      `${freedOn}: essa memória não pertence mais ao programa, e o alocador pode entregá-la de novo ou guardar ` +
      "nela os próprios dados.",
    mismatch: (line, block, freed, made, pair) =>
      `A linha ${line} devolveu, com ${freed}, ${block}; um bloco alocado com ${made} se devolve com ${pair}, ` +
      "e qualquer outra forma tem comportamento indefinido.",
    leak_mark: "nunca liberado",
    leak_note: "O programa terminou sem liberar este bloco: um vazamento de memória.",
    reads_note:
      "Nesta máquina a página não tem como ver as leituras do programa, então a leitura de um bloco já liberado " +
      "não é apontada aqui.",
    start: (line) => `Nada foi executado ainda; a próxima linha a ser executada é a ${line}.`,
    ran: (line) => `A linha ${line} foi executada.`,
    runs_next: (line) => `A próxima linha a ser executada é a ${line}.`,
    called: (name) => `A função ${name} é chamada.`,
    returns: (name) => `A função ${name} retorna.`,
    returned: (name, value) => `A função ${name} retornou ${value}.`,
    changed_objects: (names) => `Bytes que mudaram: ${names}.`,
    made_block: (by, size) => `${by} deu um bloco de ${size === 1 ? "1 byte" : size + " bytes"}.`,
    freed_block: (by, line) => `${by} devolveu o bloco da linha ${line}.`,
    moved_block: (line) => `realloc mudou o bloco da linha ${line} para um novo e devolveu o antigo.`,
    step: (n, m) => `Passo ${n} de ${m}.`,
    ended_exit: (status) =>
      `O programa terminou com status ${status}${status === 0 ? "." : ": diferente de 0, o que indica que falhou."}`,
    ended_signal: (name, meaning, line) => `Na linha ${line}, o sinal ${name} encerrou o programa: ${meaning}.`,
    ended_exception: (name, meaning, line) =>
      `Na linha ${line}, o Windows interrompeu o programa com a exceção ${name}: ${meaning}.`,
    at_address: (a) => ` (no endereço ${a})`,
    at_no_address: " (num endereço que esta máquina não pode usar de jeito nenhum, por isso o sistema não diz qual)",
    meanings: {
      SIGSEGV: "o programa acessou memória que não pode usar",
      SIGBUS: "o programa usou um endereço que a máquina não consegue acessar",
      SIGFPE: "um erro aritmético, como uma divisão por zero",
      SIGABRT: "o próprio programa se encerrou: abort, um assert que falhou ou uma verificação da biblioteca C",
      SIGILL: "a máquina encontrou uma instrução que não sabe executar",
      SIGXFSZ: "o programa escreveu um arquivo maior do que o memstep permite (64 MiB)",
      ACCESS_VIOLATION: "o programa acessou memória que não pode usar",
      INTEGER_DIVIDE_BY_ZERO: "uma divisão por zero",
      other: "um sinal que o programa não tratou",
    },
    limit_steps: (n) =>
      `A gravação parou aqui, no limite de ${n} passos (memstep --steps): ` +
      "um laço que demora muito, ou que nunca termina, costuma atingir esse limite.",
    limit_line: (line, s) =>
      `A linha ${line} não terminou em ${s} s, então a gravação parou ali (memstep --line-time): ` +
      "isso acontece num laço que nunca termina, num cálculo demorado ou numa espera por uma entrada de memstep -i - que não chegou.",
    limit_total: (s) =>
      `A gravação parou depois de ${s} s ao todo (memstep --time): isso acontece num programa que demora muito ` +
      "ou que fica esperando uma entrada de memstep -i -.",
    limit_processes: (line, n) =>
      `Na linha ${line}, o programa já tinha iniciado mais de ${n} processos, então a gravação parou ali: ` +
      "isso acontece com um fork num laço que não termina.",
    limit_interrupted: (line) => `A gravação foi interrompida aqui, na linha ${line}, por quem executou o memstep.`,
    limit_page: (mb) =>
      `A página termina aqui: com o passo seguinte ela pesaria mais de ${mb} MB, que um navegador pode não abrir. ` +
      "Um programa que muda muito da sua memória a cada passo faz isso.",
    limit_memory: (line, n) =>
      `Na linha ${line}, o programa usou mais de ${n} MiB de memória, então a gravação parou ali (memstep --memory).`,
    ended_exec: (line, program) =>
      `Na linha ${line}, o programa se substituiu por ${program} (exec): a gravação termina ali, ` +
      "porque o que está em execução agora é outro programa.",
    ended_lost: (line) =>
      `Depois da linha ${line}, o gdb perdeu o programa de vista, então a gravação termina ali: ` +
      "no qemu-user, isso acontece com um programa que se substitui por outro (exec).",
    no_sandbox: "Esta execução foi gravada sem caixa de areia: o programa podia usar todos os arquivos de quem o executou.",
    output: "Saída até agora",
    output_empty: "Nada foi escrito ainda.",
    output_cut: "A saída foi cortada: era longa demais para ser guardada inteira.",
    input_legend: "O que o programa leu da entrada aparece sublinhado, como o eco de um terminal.",
    wine_note:
      "Esta execução foi feita no wine, então a saída aparece quando o wine a mostra: " +
      "num console de verdade do Windows, a saída para um pipe pode ficar retida até o fim.",
    machine: "A máquina desta execução",
    row: "linha da tabela de máquinas",
    architecture: "arquitetura",
    system: "sistema",
    pointer_bytes: "tamanho do ponteiro",
    byte_order: "ordem dos bytes",
    compiler: "compilador",
    runner: "como foi executado",
    none: "nenhuma",
    unknown: "sem informação",
    little_name: "little-endian (byte menos significativo primeiro)",
    big_name: "big-endian (byte mais significativo primeiro)",
    native: "nativamente, nesta máquina",
    "qemu-user": "no qemu-user, que emula a máquina",
    wine: "no wine, que executa programas do Windows",
    remake: "Esta página foi gerada com:",
    no_trace: "Esta página não contém nenhuma execução gravada.",
    other_format: (had, reads) =>
      `Esta página foi gerada por outro memstep: a execução está gravada no formato ${had}, e esta página lê o formato ${reads}.`,
  },
};

// The language shown: the reader's browser's, until the switch is pressed.
let language = navigatorLanguage();

function navigatorLanguage() {
  const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
  return preferred.toLowerCase().startsWith("pt") ? "pt-BR" : "en";
}

function words() {
  return TEXT[language];
}
