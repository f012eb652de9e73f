// Draws one recorded run of a program, a step at a time: the source with the
// line that runs next, the memory of the run (every frame of the program's
// own functions, the heap blocks it allocated, its static storage and the
// string literals its pointers point at), each object a box of bytes at its
// real address, arrays by element and structs by field, an arrow from each
// pointer to what it points at, and what the program wrote and read so far.
//
// The run is the JSON of the element with id "trace"; memory_page/README.md
// says what it holds. Each object is described once, and each step says only
// what changed: this file puts the memory of any step back together from
// them. Nothing here asks the network for anything: the page's
// Content-Security-Policy would refuse it.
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
    keys: "Keys: ← → Home End",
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
    pointer_to: (p, t, a, n, order) =>
      `The ${n} cells of ${p} hold the address of ${t}, ${a}, the ${order} byte first. ` +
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
    changed_objects: (names) => `Bytes changed: ${names}.`,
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
    keys: "Teclas: ← → Home End",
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
      `${v} guarda seus ${n} elemento${n === 1 ? "" : "s"} num bloco no heap, com espaço para ${c}.`,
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
    changed_objects: (names) => `Variáveis cujos bytes mudaram: ${names}.`,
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
    unknown: "desconhecido",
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

// The run, once loadTrace() has read it; null where the page holds none, or
// one of a format that this page does not read (refused, then).
let trace = null;
let refused = null;
let language = navigatorLanguage();
let step = 0;
// What the reader has unfolded (a region, a long array, the library's
// blocks), by a key that stays the same from step to step.
const unfolded = new Set();
const folded = new Set();

function navigatorLanguage() {
  const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
  return preferred.toLowerCase().startsWith("pt") ? "pt-BR" : "en";
}

function words() {
  return TEXT[language];
}

// An element with its class and text; textContent, so that no text of a
// learner's source or output is ever read as markup.
function element(tag, className, content) {
  const made = document.createElement(tag);
  if (className) {
    made.className = className;
  }
  if (content !== undefined) {
    made.textContent = content;
  }
  return made;
}

// Addresses may be 64-bit, past what a Number holds exactly.
function address(hex) {
  return BigInt("0x" + hex);
}

function hex(number) {
  return number.toString(16);
}

function bytesOf(hexText) {
  const bytes = new Uint8Array(hexText.length / 2);
  for (let i = 0; i < bytes.length; i++) {
    bytes[i] = parseInt(hexText.slice(2 * i, 2 * i + 2), 16);
  }
  return bytes;
}

function hexByte(byte) {
  return byte.toString(16).padStart(2, "0");
}

// ---- The memory at any step, put back together from what each step changed.

const CHECKPOINT = 256;

function freshState() {
  return {
    index: -1,
    live: new Set(),
    bytes: new Map(),
    stored: new Map(),
    declared: new Set(),
    freed: new Map(),
    left: new Map(),
    refers: new Map(),
    texts: new Map(),
    sizes: new Map(),
    dynamic: new Map(),
    stack: [],
  };
}

function copyState(state) {
  const copy = { ...state, live: new Set(state.live), declared: new Set(state.declared) };
  for (const key of ["freed", "left", "refers", "texts", "sizes", "dynamic"]) {
    copy[key] = new Map(state[key]);
  }
  copy.bytes = new Map([...state.bytes].map(([id, bytes]) => [id, bytes.slice()]));
  copy.stored = new Map([...state.stored].map(([id, bytes]) => [id, bytes.slice()]));
  copy.stack = state.stack.slice();
  return copy;
}

// Static storage, string literals, a function's parameters, main's
// arguments and a lambda's object (made before its call) hold a value from
// the start; anything else from the step at which the program stores into
// it.
function storedFromTheStart(object) {
  return ["static", "global", "literal", "parameter", "argument", "closure"].includes(object.kind);
}

// An object's size: its type's, but for a heap block's own.
function sizeOf(object) {
  return object.size !== undefined ? object.size : type(object.type).size;
}

// Where an object lies: the stack, the heap, static storage, read-only
// data, or among main's arguments, wherever the system put them.
function regionOf(object) {
  if (object.kind === "block") {
    return "heap";
  }
  if (object.kind === "argument") {
    return "arguments";
  }
  if (object.kind === "static" || object.kind === "global") {
    return "static";
  }
  return object.kind === "literal" ? "literal" : "stack";
}

// The frames drawn at each step, the innermost last.
const stacks = [];
function gatherStacks() {
  let now = [];
  for (const change of trace ? trace.steps : []) {
    if (change.stack) {
      now = change.stack;
    }
    stacks.push(now);
  }
}

// A step that calls a function: its innermost frame is new. Such a step
// has not run its caller's line yet.
function isCall(index) {
  const now = stacks[index];
  return index > 0 && now.length > 0 && !stacks[index - 1].includes(now[now.length - 1]);
}

// The frames that returned at a step, innermost first.
function returned(index) {
  return index === 0 ? [] : stacks[index - 1].filter((frame) => !stacks[index].includes(frame)).reverse();
}

// The line that ran at a step: the line the step before would run next,
// unless the step called a function or stopped midway.
function ranAt(index) {
  const change = trace.steps[index];
  if (index === 0 || change.at !== undefined || isCall(index)) {
    return undefined;
  }
  return trace.steps[index - 1].line;
}

// Each byte's last store, as the number of the step that made it (its index
// and 1): 0 for a byte the program has not stored into.
function markStored(state, id, offset, size, index) {
  const stored = state.stored.get(id);
  if (stored) {
    stored.fill(index + 1, offset, Math.min(offset + size, stored.length));
  }
}

function apply(state, index) {
  const change = trace.steps[index];
  for (const id of change.enter || []) {
    const object = trace.objects[id];
    state.live.add(id);
    state.left.delete(id);
    if (object.bytes !== undefined) {
      const bytes = bytesOf(object.bytes);
      state.bytes.set(id, bytes);
      state.stored.set(id, new Int32Array(bytes.length).fill(storedFromTheStart(object) ? index + 1 : 0));
    }
    if (object.refers_to) {
      state.refers.set(id, object.refers_to);
    }
    if (object.text !== undefined) {
      state.texts.set(id, object.text);
    }
  }
  for (const id of change.leave || []) {
    state.live.delete(id);
    state.left.set(id, index);
  }
  for (const [id, size, text] of change.resized || []) {
    // realloc, in place: the block's new bytes, the old ones as they were.
    const stored = state.stored.get(id) || new Int32Array(0);
    state.sizes.set(id, size);
    state.bytes.set(id, bytesOf(text));
    const flags = new Int32Array(size);
    flags.set(stored.subarray(0, size));
    state.stored.set(id, flags);
  }
  for (const [from, to, size] of change.moved || []) {
    // realloc, to a new block: what was stored in the old one is stored in the copy.
    const stored = state.stored.get(to);
    if (stored && state.stored.has(from)) {
      stored.set(state.stored.get(from).subarray(0, Math.min(size, stored.length)));
    }
  }
  for (const [id, offset, text] of change.bytes || []) {
    const bytes = state.bytes.get(id);
    if (bytes) {
      bytes.set(bytesOf(text).subarray(0, bytes.length - offset), offset);
      markStored(state, id, offset, text.length / 2, index);
    }
  }
  for (const [id, offset, size] of change.stored || []) {
    markStored(state, id, offset, size, index);
  }
  for (const id of change.declared || []) {
    state.declared.add(id);
  }
  for (const id of change.freed || []) {
    state.freed.set(id, index);
    state.live.delete(id);
  }
  // A freed block that no pointer holds, or whose bytes are given out
  // again, is gone.
  for (const id of change.gone || []) {
    state.freed.delete(id);
  }
  for (const [id, to] of change.refers || []) {
    state.refers.set(id, to);
  }
  for (const [id, text] of change.texts || []) {
    state.texts.set(id, text);
  }
  for (const [id, typeIndex] of change.dynamic || []) {
    state.dynamic.set(id, typeIndex);
  }
  if (change.stack) {
    // A frame's variables go with it.
    for (const id of [...state.live]) {
      const object = trace.objects[id];
      if (object.frame !== undefined && regionOf(object) === "stack" && !change.stack.includes(object.frame)) {
        state.live.delete(id);
        state.left.set(id, index);
      }
    }
    state.stack = change.stack;
  }
  state.index = index;
}

const checkpoints = [];
let current = freshState();

function stateAt(index) {
  if (current.index > index || index - current.index > CHECKPOINT) {
    const base = checkpoints[Math.floor(index / CHECKPOINT)];
    current = base ? copyState(base) : freshState();
  }
  while (current.index < index) {
    apply(current, current.index + 1);
    if (current.index % CHECKPOINT === CHECKPOINT - 1 && !checkpoints[(current.index + 1) / CHECKPOINT]) {
      checkpoints[(current.index + 1) / CHECKPOINT] = copyState(current);
    }
  }
  return current;
}

// What the program wrote and read up to each step, as a terminal shows it:
// the length of all that came before, so that no step keeps a copy.
const segments = [];
const outputUpTo = [];
function gatherOutput() {
  let length = 0;
  for (const change of trace ? trace.steps : []) {
    for (const [kind, text] of change.output || []) {
      const last = segments[segments.length - 1];
      if (last && last.kind === kind) {
        last.text += text;
      } else {
        segments.push({ kind, text, start: length });
      }
      length += text.length;
    }
    outputUpTo.push(length);
  }
}

function outputAt(index) {
  const end = outputUpTo[index];
  const shown = [];
  for (const segment of segments) {
    if (segment.start >= end) {
      break;
    }
    shown.push({ kind: segment.kind, text: segment.text.slice(0, end - segment.start) });
  }
  return shown;
}

// ---- Types: what each byte of an object is, and what a scalar's bytes say.

// A type of the trace by its index, or one the page makes itself (a heap
// block typed by the pointer that holds its address).
function type(index) {
  return typeof index === "number" ? trace.types[index] : index;
}

function littleEndian() {
  return trace.machine.byte_order !== "big";
}

function unsignedOf(bytes, offset, size) {
  let value = 0n;
  for (let i = 0; i < size; i++) {
    const byte = bytes[littleEndian() ? offset + size - 1 - i : offset + i];
    value = (value << 8n) | BigInt(byte);
  }
  return value;
}

function signedOf(bytes, offset, size) {
  const value = unsignedOf(bytes, offset, size);
  const top = 1n << BigInt(8 * size - 1);
  return value >= top ? value - (top << 1n) : value;
}

const ESCAPES = { 0: "\\0", 7: "\\a", 8: "\\b", 9: "\\t", 10: "\\n", 11: "\\v", 12: "\\f", 13: "\\r",
  39: "\\'", 92: "\\\\" };

// How C writes a character: itself, an escape, or its number in octal.
function charText(byte) {
  if (ESCAPES[byte]) {
    return "'" + ESCAPES[byte] + "'";
  }
  if (byte >= 32 && byte < 127) {
    return "'" + String.fromCharCode(byte) + "'";
  }
  return "'\\" + byte.toString(8) + "'";
}

function floatOf(bytes, offset, size) {
  const view = new DataView(bytes.buffer, bytes.byteOffset + offset, size);
  return size === 4 ? view.getFloat32(0, littleEndian()) : view.getFloat64(0, littleEndian());
}

// A scalar's value as C would write it; null for what has no value of its
// own to write (an array, a struct).
function scalarText(described, bytes, offset) {
  const size = described.size;
  switch (described.kind) {
    case "int":
      return String(described.signed ? signedOf(bytes, offset, size) : unsignedOf(bytes, offset, size));
    case "char": {
      const number = described.signed ? signedOf(bytes, offset, 1) : unsignedOf(bytes, offset, 1);
      return `${number} ${charText(bytes[offset])}`;
    }
    case "bool": {
      const byte = bytes[offset];
      return byte === 0 ? "false" : byte === 1 ? "true" : String(byte);
    }
    case "float": {
      const number = floatOf(bytes, offset, size);
      return Number.isInteger(number) && Math.abs(number) < 1e16 ? number.toFixed(1) : String(number);
    }
    case "enum": {
      const number = String(described.signed ? signedOf(bytes, offset, size) : unsignedOf(bytes, offset, size));
      return described.values[number] || number;
    }
    case "pointer": {
      const value = unsignedOf(bytes, offset, size);
      return value === 0n ? words().null_value : "0x" + hex(value);
    }
    default:
      return null;
  }
}

// The parts of a type: each element of an array, each field of a struct
// (base classes' fields as the struct's own), with the name each adds to
// the path and where its bytes start.
function partsOf(described) {
  if (described.kind === "array") {
    return elements(described, 0, described.count);
  }
  if (described.kind === "struct" || described.kind === "union") {
    const parts = [];
    for (const field of described.fields) {
      if (field.base) {
        for (const inner of partsOf(type(field.type))) {
          parts.push({ ...inner, offset: field.offset + inner.offset });
        }
      } else if (field.bits === undefined && type(field.type).size > 0) {
        parts.push({ name: field.name ? "." + field.name : "", offset: field.offset, type: field.type });
      }
    }
    return parts;
  }
  return [];
}

// The elements FIRST up to END of an array type, as parts.
function elements(described, first, end) {
  const size = type(described.element).size;
  return Array.from({ length: Math.max(end - first, 0) }, (_, i) => ({
    name: `[${first + i}]`,
    index: first + i,
    offset: (first + i) * size,
    type: described.element,
  }));
}

// The parts of a type that start within its first LIMIT bytes: of an
// object longer than the trace keeps, those it has bytes of, and no list
// of the elements beyond.
function partsWithin(described, limit) {
  if (described.kind === "array") {
    return elements(described, 0, elementsWithin(described, limit));
  }
  return partsOf(described).filter((part) => part.offset < limit);
}

// How many of an array's elements start within its first LIMIT bytes.
function elementsWithin(described, limit) {
  const size = type(described.element).size;
  return size > 0 ? Math.min(described.count, Math.ceil(Math.max(limit, 0) / size)) : 0;
}

// The bit fields of a struct, its base classes' too: each with its bits,
// and the bytes that hold them, from its offset to the byte its last bit is
// in. They are no parts of their own: no address is a bit field's alone.
function bitFieldsOf(described) {
  const found = [];
  for (const field of described.fields || []) {
    if (field.base) {
      for (const inner of bitFieldsOf(type(field.type))) {
        found.push({ ...inner, offset: field.offset + inner.offset });
      }
    } else if (field.bits !== undefined) {
      found.push({ name: "." + field.name, offset: field.offset, type: field.type, bit: field.bit, bits: field.bits,
        size: Math.ceil((field.bit + field.bits) / 8) });
    }
  }
  return found;
}

// The bit fields that share bytes, each group with the bytes they share.
function bitGroups(described) {
  const groups = [];
  for (const field of bitFieldsOf(described).sort((a, b) => a.offset - b.offset)) {
    const last = groups[groups.length - 1];
    if (last && field.offset < last.offset + last.size) {
      last.fields.push(field);
      last.size = Math.max(last.size, field.offset + field.size - last.offset);
    } else {
      groups.push({ bitGroup: true, offset: field.offset, size: field.size, fields: [field] });
    }
  }
  return groups;
}

// A bit field's bits as a number: gdb counts them from the first of its
// bytes, from the least significant bit on a little-endian machine and from
// the most significant on a big-endian one. A signed field's top bit is its
// sign.
function bitFieldBits(field, bytes, base) {
  const held = unsignedOf(bytes, base + field.offset, field.size);
  const shift = littleEndian() ? field.bit : 8 * field.size - field.bit - field.bits;
  return (held >> BigInt(shift)) & ((1n << BigInt(field.bits)) - 1n);
}

function bitFieldText(field, bits) {
  const described = type(field.type);
  let value = bits;
  if (described.signed && bits >> BigInt(field.bits - 1)) {
    value -= 1n << BigInt(field.bits);
  }
  switch (described.kind) {
    case "bool":
      return value === 0n ? "false" : value === 1n ? "true" : String(value);
    case "enum":
      return described.values[String(value)] || String(value);
    case "char":
      return value >= 0n && value < 256n ? `${value} ${charText(Number(value))}` : String(value);
    default:
      return String(value);
  }
}

// The part of a type, one level down, that holds OFFSET: an element, a
// field; null for a scalar.
function partHolding(typeIndex, offset) {
  const described = type(typeIndex);
  if (described.kind === "array") {
    const size = type(described.element).size;
    const index = Math.floor(offset / size);
    return size > 0 && index < described.count
      ? { name: `[${index}]`, offset: index * size, type: described.element } : null;
  }
  return partsOf(described).find((part) => offset >= part.offset && offset < part.offset + type(part.type).size) ||
    null;
}

// The innermost part of an object's type that holds OFFSET: its path (v[2],
// pt.y, m[1][2]), its type, where it starts, and how far into it OFFSET is.
function partAt(typeIndex, offset, path = "", start = 0) {
  const part = partHolding(typeIndex, offset);
  if (part) {
    return partAt(part.type, offset - part.offset, path + part.name, start + part.offset);
  }
  return { path, type: typeIndex, start, within: offset };
}

// Whether two types lay out their bytes alike: a const struct node and a
// struct node, a typedef and what it names.
function sameType(a, b, depth = 0) {
  const x = type(a);
  const y = type(b);
  if (a === b) {
    return true;
  }
  if (x.kind !== y.kind || x.size !== y.size) {
    return false;
  }
  if (x.kind === "array") {
    return x.count === y.count && sameType(x.element, y.element, depth + 1);
  }
  if (x.kind === "struct" || x.kind === "union") {
    return x.fields.length === y.fields.length && x.fields.every((field, i) => {
      const other = y.fields[i];
      return field.name === other.name && field.offset === other.offset &&
        (depth > 4 || sameType(field.type, other.type, depth + 1));
    });
  }
  return true;
}

// Whether a class has BASE as a base class at its start: a pointer to the
// base holds the address of the whole object (a list's node, reached by a
// pointer to the node's base), where that object is one of its own.
function derivesFrom(typeIndex, base, depth = 0) {
  const described = type(typeIndex);
  return depth < 8 && (described.kind === "struct" || described.kind === "union") &&
    described.fields.some((field) => field.base && field.offset === 0 &&
      (sameType(field.type, base) || derivesFrom(field.type, base, depth + 1)));
}

// What a pointer to POINTS that holds the address OFFSET bytes into an
// object points at, as its type says: the outermost part that starts there
// and is of that type (a pointer to a struct points at the whole struct,
// not at its first field; a pointer to a row of a 2-D array at the row);
// else the innermost part that holds it. TYPED tells which.
function typedPart(info, offset, points) {
  if (info.layout === null) {
    return { path: "", type: null, start: 0, within: offset, typed: false };
  }
  let at = { name: "", offset: 0, type: info.layout };
  let path = "";
  let start = 0;
  while (at && points !== undefined) {
    path += at.name;
    start += at.offset;
    if (start === offset && (sameType(at.type, points) || path === "" && derivesFrom(at.type, points))) {
      return { path, type: at.type, start, within: 0, typed: true };
    }
    at = partHolding(at.type, offset - start);
  }
  return { ...partAt(info.layout, offset), typed: false };
}

// Every pointer among a type's bytes up to END, with its path.
function pointersIn(typeIndex, path, base, found, end) {
  const described = type(typeIndex);
  if (described.kind === "pointer") {
    if (base + described.size <= end) {
      found.push({ path, offset: base, type: typeIndex });
    }
  } else if (!described.view) {
    for (const part of partsWithin(described, end - base)) {
      pointersIn(part.type, path + part.name, base + part.offset, found, end);
    }
  }
  return found;
}

// ---- What a step draws: the objects, how each is named and typed, and
// where each pointer points.

function objectSize(state, id) {
  return state.sizes.has(id) ? state.sizes.get(id) : sizeOf(trace.objects[id]);
}

function startOf(id) {
  return address(trace.objects[id].address);
}

function isProgramBlock(object) {
  return object.kind === "block" && object.owner === "program";
}

// The nodes and control blocks of the step drawn that a container which
// exists reaches: the library built each whole before it linked it, though
// its own stores of the bytes already there leave no trace.
let linked = new Set();

// What a byte range of an object holds: a value the program stored ("value"),
// the bytes left there before ("none"), or what the page cannot tell
// ("unknown"); "before" for a variable whose declaration has not run yet.
function holding(state, id, start, size) {
  const object = trace.objects[id];
  if (linked.has(id)) {
    return "value";
  }
  const stored = state.stored.get(id);
  if (stored && stored.subarray(start, start + size).some(Boolean)) {
    return "value";
  }
  if (storedFromTheStart(object)) {
    return "value";
  }
  if (object.kind === "local" && object.given && !state.declared.has(id)) {
    return "before";
  }
  return trace.watches && !object.unwatched ? "none" : "unknown";
}

// Every object of the step, as the page draws it: its layout (the type of
// its bytes), its label, and the pointers among its bytes.
function model(state, index) {
  const drawn = new Map();
  linked = new Set();
  for (const id of state.live) {
    const object = trace.objects[id];
    drawn.set(id, {
      id,
      object,
      layout: object.type !== undefined ? object.type : null,
      label: object.name || object.label || null,
      single: false,
      used: null,
      node: null,
    });
    if (object.kind === "block" && object.type !== undefined) {
      recordedLayout(state, drawn.get(id));
    }
  }
  typeBlocks(state, drawn);
  keepLeakedTypes(state, drawn, index);
  const pointers = [];
  for (const info of drawn.values()) {
    for (const pointer of pointersOf(state, info)) {
      pointers.push(pointer);
    }
  }
  for (const pointer of pointers) {
    pointer.target = resolve(state, drawn, pointer);
  }
  // A freed block is drawn on the step that freed it, and while a pointer
  // still holds an address in it.
  for (const [id, at] of state.freed) {
    const held = pointers.some((pointer) => pointer.holds === "value" && pointer.target.kind === "freed" &&
      pointer.target.id === id);
    if (at === index || held) {
      drawn.set(id, { id, object: trace.objects[id], layout: null, label: null, single: false, freed: at });
    }
  }
  return { drawn, pointers };
}

// A heap block whose type the recording knows (the C++ library's allocator
// made it for that type, or a control block's virtual table told it) holds
// as many of them as fit.
function recordedLayout(state, info) {
  const element = type(info.object.type);
  const count = Math.floor(objectSize(state, info.id) / (element.size || 1));
  info.single = count === 1;
  info.layout = info.single ? info.object.type : { kind: "array", element: info.object.type, count,
    size: count * element.size, name: `${element.name} [${count}]` };
}

// A heap block is typed by the first pointer that holds its start and says
// what it points at (int *h: an int; int *a = malloc(4 * sizeof *a): four),
// unless the recording knows its type, and named by it: h[1], head->next.
// A std::vector's or a std::string's block is theirs: v[1], s[0]; a node of
// a std::list or std::map, or a shared_ptr's control block, is its
// container's.
function typeBlocks(state, drawn) {
  const untyped = new Map();
  for (const info of drawn.values()) {
    if (isProgramBlock(info.object)) {
      untyped.set(startOf(info.id), info);
    }
  }
  let named = [...drawn.values()].filter((info) => info.layout !== null && !isProgramBlock(info.object));
  for (let round = 0; round < 64 && named.length > 0 && untyped.size > 0; round++) {
    const next = [];
    const claim = (block, from, offset, label, layout, single) => {
      const node = nodeOf(block, from, offset);
      // A node is its container's: an iterator that points at it first
      // leaves it to the container's own pointers.
      if (node === null && block.object.type !== undefined && type(block.layout).node !== undefined) {
        return;
      }
      if (block.object.type === undefined) {
        block.layout = layout;
        block.single = single;
      }
      block.node = node;
      block.label = block.node ? block.node.container : label;
      if (block.node) {
        linked.add(block.id);
      }
      untyped.delete(startOf(block.id));
      next.push(block);
    };
    for (const info of named) {
      const bytes = state.bytes.get(info.id);
      if (!bytes) {
        continue;
      }
      for (const found of viewsIn(state, info, bytes.length)) {
        const block = untyped.get(unsignedOf(bytes, found.offset, trace.machine.pointer_bytes));
        if (block && !heldBefore(state, info.id, found.offset, trace.machine.pointer_bytes, block.id)) {
          const size = type(found.element).size;
          const count = Math.floor(objectSize(state, block.id) / size);
          if (size > 0 && count > 0) {
            claim(block, info, found.offset, found.label, { kind: "array", element: found.element, count,
              size: count * size, name: `${type(found.element).name} [${count}]` }, false);
            block.used = found.used(bytes);
          }
        }
      }
      for (const pointer of pointersIn(info.layout, "", 0, [], bytes.length)) {
        const target = type(pointer.type).target;
        if (target === undefined || type(target).size === 0) {
          continue;
        }
        if (holding(state, info.id, pointer.offset, type(pointer.type).size) !== "value") {
          continue;
        }
        const block = untyped.get(unsignedOf(bytes, pointer.offset, type(pointer.type).size));
        if (!block || heldBefore(state, info.id, pointer.offset, type(pointer.type).size, block.id)) {
          continue;
        }
        const element = classIn(state, block.id, target);
        const size = type(element).size;
        const count = Math.floor(objectSize(state, block.id) / size);
        if (count === 0 && block.object.type === undefined) {
          continue;
        }
        claim(block, info, pointer.offset, pointedLabel(info, pointer), count === 1 ? element : { kind: "array",
          element, count, size: count * size, name: `${type(element).name} [${count}]` }, count === 1);
      }
    }
    named = next;
  }
}

// The container whose part of an object holds OFFSET (a std::list, a
// std::map, a shared_ptr): its name and kind; null where there is none.
function containerAt(info, offset) {
  let found = null;
  const walk = (typeIndex, path, base) => {
    const described = type(typeIndex);
    if (described.container) {
      found = { name: labelOf(info, path), kind: described.container };
    }
    for (const part of partsOf(described)) {
      const size = type(part.type).size;
      if (offset >= base + part.offset && offset < base + part.offset + size) {
        walk(part.type, path + part.name, base + part.offset);
        return;
      }
    }
  };
  walk(info.layout, "", 0);
  return found;
}

// A node or a control block is its container's, whoever points at it: the
// container's own bytes, or another of its nodes.
function nodeOf(block, from, offset) {
  if (!block.single || type(block.layout).node === undefined) {
    return null;
  }
  const container = from.node ? { name: from.node.container, kind: from.node.of } : containerAt(from, offset);
  if (!container) {
    return null;
  }
  return { kind: type(block.layout).node, container: container.name, of: container.kind };
}

// What a pointer names: its path, but for the pointer that a shared_ptr
// shares, which is the shared_ptr's own (*p), from it or its control block.
function pointedLabel(info, pointer) {
  if (pointer.path.endsWith("._M_ptr")) {
    if (info.node && info.node.kind === "control") {
      return info.node.container;
    }
    const container = containerAt(info, pointer.offset);
    if (container && container.kind === "shared") {
      return container.name;
    }
  }
  return labelOf(info, pointer.path);
}

// The step at which each object came into memory.
let enteredCache = null;
function enteredAt(id) {
  if (enteredCache === null) {
    enteredCache = new Map();
    trace.steps.forEach((change, index) => {
      for (const entered of change.enter || []) {
        enteredCache.set(entered, index);
      }
    });
  }
  return enteredCache.get(id);
}

// The step of the last store into some bytes of an object; -1 for none.
function lastStore(state, id, offset, size) {
  const stored = state.stored.get(id);
  let last = 0;
  for (const at of stored ? stored.subarray(offset, offset + size) : []) {
    last = Math.max(last, at);
  }
  return last - 1;
}

// Whether a pointer was given the address it holds before BLOCK was made
// there: it held the address of a block freed since, whose place the new
// one took. It says nothing of the new block, which is what the program
// stores into and points at now.
function heldBefore(state, id, offset, size, block) {
  return trace.objects[block].kind === "block" && lastStore(state, id, offset, size) < enteredAt(block);
}

// What a pointer to TARGET finds in a block: for a class with a vtable,
// the class of the block's own object, as the vtable its first bytes point
// at says, once its constructor has stored that address, and where it is
// TARGET or a class derived from it (Shape *s = new Square(2): a Square).
function classIn(state, block, target) {
  const own = state.dynamic.get(block);
  if (own === undefined || !type(target).polymorphic ||
      holding(state, block, 0, trace.machine.pointer_bytes) !== "value") {
    return target;
  }
  return sameType(own, target) || derivesFrom(own, target) ? own : target;
}

// The std::vector and std::string among an object's parts, within its
// first LIMIT bytes: where each keeps the address of its block, what the
// block holds, and how much of it is in use. Only one that exists: an object
// not constructed yet owns no block, and its leftover bytes say nothing.
function viewsIn(state, info, limit) {
  const found = [];
  const walk = (typeIndex, path, base) => {
    const described = type(typeIndex);
    const seen = described.view;
    if (seen && base + described.size > limit) {
      return;
    }
    if (seen && seen.kind === "vector") {
      const width = trace.machine.pointer_bytes;
      const size = type(seen.element).size;
      found.push({
        offset: base + seen.start,
        element: seen.element,
        label: labelOf(info, path),
        used: (bytes) =>
          Number((unsignedOf(bytes, base + seen.finish, width) - unsignedOf(bytes, base + seen.start, width)) /
            BigInt(size || 1)),
      });
    } else if (seen && seen.kind === "string") {
      found.push({
        offset: base + seen.pointer,
        element: seen.element,
        label: labelOf(info, path),
        used: (bytes) => Number(unsignedOf(bytes, base + seen.length, seen.length_size)) + 1,
      });
    } else if (!seen) {
      for (const part of partsWithin(described, limit - base)) {
        if (["struct", "union", "array"].includes(type(part.type).kind)) {
          walk(part.type, path + part.name, base + part.offset);
        }
      }
    }
  };
  if (info.layout !== null) {
    walk(info.layout, "", 0);
  }
  return found.filter((view) => view.element !== null && view.element !== undefined &&
    holding(state, info.id, view.offset, trace.machine.pointer_bytes) === "value");
}

// How the page names a part of an object: v[2], pt.y, h[1], head->next.
function labelOf(info, path) {
  if (info.object.kind === "literal") {
    return literalText(info) + path;
  }
  if (info.node) {
    return nodeLabel(info, path);
  }
  if (info.label === null) {
    return words().a_block(info.object.size) + path;
  }
  if (info.object.kind === "block" && info.single) {
    if (path === "") {
      return "*" + info.label;
    }
    return path.startsWith(".") ? `${info.label}->${path.slice(1)}` : `(*${info.label})${path}`;
  }
  return info.label + path;
}

// A node's parts, in the words of its container: a list's or a set's
// element, a map's key and value, the shared object of a control block (*p).
function nodeLabel(info, path) {
  const said = words();
  const node = info.node;
  const whole = said.node_of[node.kind](node.container);
  if (path === "") {
    return whole;
  }
  const storage = node.kind === "control" ? "._M_impl._M_storage" : "._M_storage";
  if (!path.startsWith(storage)) {
    return `${whole}: ${path.slice(1)}`;
  }
  const rest = path.slice(storage.length);
  if (node.kind === "control") {
    return `${whole}: *${node.container}${rest}`;
  }
  if (node.of === "map" && /^\.(first|second)\b/.test(rest)) {
    const key = rest.startsWith(".first");
    return `${whole}: ${key ? said.node_parts.key : said.node_parts.value}${rest.slice(key ? 6 : 7)}`;
  }
  return `${whole}: ${said.node_parts.element}${rest}`;
}

function literalText(info) {
  const bytes = bytesOf(info.object.bytes);
  let text = "";
  for (const byte of bytes.subarray(0, bytes.length - 1)) {
    text += charText(byte).slice(1, -1).replace('\\\'', "'").replace('"', '\\"');
  }
  return `"${text}"`;
}

// The pointers among an object's bytes, with the address each holds.
function pointersOf(state, info) {
  const bytes = state.bytes.get(info.id);
  if (!bytes || info.layout === null) {
    return [];
  }
  const found = [];
  const walk = (typeIndex, path, base) => {
    const described = type(typeIndex);
    if (described.kind === "pointer") {
      if (base + described.size <= bytes.length) {
        found.push({ info, path, offset: base, size: described.size, function: Boolean(described.function),
          points: described.target });
      }
      return;
    }
    if (described.view) {
      return;
    }
    for (const part of partsWithin(described, bytes.length - base)) {
      walk(part.type, path + part.name, base + part.offset);
    }
  };
  walk(info.layout, "", 0);
  for (const pointer of found) {
    pointer.value = unsignedOf(bytes, pointer.offset, pointer.size);
    pointer.holds = holding(state, info.id, pointer.offset, pointer.size);
    pointer.name = labelOf(info, pointer.path);
    pointer.address = startOf(info.id) + BigInt(pointer.offset);
  }
  return found;
}

// What an address is, for a pointer that holds it: a function, a part of an
// object drawn (the one the pointer's type says, and how far into it), just
// past the end of an array, in a freed block, in an object that is gone (a
// frame that returned), or none of these.
function resolve(state, drawn, pointer) {
  const value = pointer.value;
  if (value === 0n) {
    return { kind: "null" };
  }
  if (pointer.function) {
    return { kind: "code", named: (trace.functions || {})[hex(value)] };
  }
  let pastEnd = null;
  let inside = null;
  for (const info of drawn.values()) {
    if (info.freed !== undefined || info.object.owner === "library" || info.object.address === undefined) {
      continue;
    }
    const start = startOf(info.id);
    const size = BigInt(objectSize(state, info.id));
    if (value >= start && value < start + size) {
      inside = info;
    } else if (value === start + size && info.layout !== null && type(info.layout).kind === "array") {
      pastEnd = info;
    }
  }
  if (inside && pointer.info && heldBefore(state, pointer.info.id, pointer.offset, pointer.size, inside.id)) {
    const older = freedBefore(state, value, enteredAt(inside.id));
    if (older) {
      return older;
    }
  }
  if (inside) {
    // The texts of literals and of main's arguments lie one after another:
    // the end of one is only where the next begins.
    if (pastEnd && ["literal", "argument"].includes(pastEnd.object.kind)) {
      pastEnd = null;
    }
    const part = typedPart(inside, Number(value - startOf(inside.id)), pointer.points);
    const there = { kind: "object", info: inside, part, name: labelOf(inside, part.path), pastEnd };
    if (pastEnd && pastEndWins(state, pointer, pastEnd, inside, part)) {
      return { kind: "past-end", info: pastEnd, there };
    }
    return there;
  }
  if (pastEnd) {
    return { kind: "past-end", info: pastEnd };
  }
  for (const [id, at] of state.freed) {
    const start = startOf(id);
    if (value >= start && value < start + BigInt(objectSize(state, id))) {
      return { kind: "freed", id, at };
    }
  }
  for (const [id] of state.left) {
    const object = trace.objects[id];
    if (object.address === undefined || regionOf(object) !== "stack") {
      continue;
    }
    const start = startOf(id);
    if (value >= start && value < start + BigInt(sizeOf(object))) {
      const gone = !state.stack.includes(object.frame);
      return { kind: gone ? "returned" : "out-of-scope", id };
    }
  }
  for (const info of drawn.values()) {
    if (info.object.owner === "library") {
      const start = startOf(info.id);
      if (value >= start && value < start + BigInt(info.object.size)) {
        return { kind: "library", info };
      }
    }
  }
  return { kind: "elsewhere" };
}

// Whether a pointer that holds the address just past the end of the array
// PASTEND, where another object (INSIDE) happens to start, is taken to
// point past that end rather than at PART of the other: by its type, where
// only one of the two is of the type it points at; else by the line that
// gave it its value, where that names one of the two and not the other
// (int *end = a + 4; int *q = &x;); else past the end, where arithmetic on
// the array leads: the other object lies there only by the layout's chance.
function pastEndWins(state, pointer, pastEnd, inside, part) {
  const fitsEnd = pointer.points === undefined || elementTypes(pastEnd.layout).some((element) =>
    sameType(element, pointer.points));
  const fitsThere = pointer.points === undefined || part.typed;
  if (fitsEnd !== fitsThere) {
    return fitsEnd;
  }
  const named = namesOn(pointer.info ? givenOn(state.index, pointer.info.id, pointer.offset, pointer.size) : null);
  const array = rootName(pastEnd);
  const other = rootName(inside);
  if (named.has(other) && !named.has(array)) {
    return false;
  }
  return true;
}

// The element types an array is made of, outermost first: int [2][3] is
// made of int [3] and of int.
function elementTypes(typeIndex) {
  const found = [];
  for (let at = type(typeIndex); at.kind === "array"; at = type(at.element)) {
    found.push(at.element);
  }
  return found;
}

// The block freed last, before step BEFORE, that held an address.
function freedBefore(state, value, before) {
  let found = null;
  for (const [id, at] of state.freed) {
    const start = startOf(id);
    if (at <= before && value >= start && value < start + BigInt(objectSize(state, id)) &&
        (found === null || at > found.at)) {
      found = { kind: "freed", id, at };
    }
  }
  return found;
}

// The variable an object is named by: its own name, or the first name of a
// block's label (head->next: head); null for a block no pointer names.
function rootName(info) {
  const found = /[A-Za-z_]\w*/.exec(info.label || "");
  return found ? found[0] : null;
}

// The line that gave an object's bytes at OFFSET their value by step INDEX:
// the line that ran before the last step that stored into them, or before
// the one that brought the object in.
function givenOn(index, id, offset, size) {
  const touches = (pieces, length) => (pieces || []).some((piece) => piece[0] === id &&
    piece[1] < offset + size && offset < piece[1] + length(piece));
  for (let at = index; at > 0; at--) {
    const change = trace.steps[at];
    if (touches(change.bytes, (piece) => piece[2].length / 2) || touches(change.stored, (piece) => piece[2]) ||
        (change.enter || []).includes(id)) {
      return trace.steps[at - 1].line;
    }
  }
  return null;
}

// The names a line of the source uses, its comments, strings and the
// members after . and -> aside.
function namesOn(line) {
  const names = new Set();
  const lines = trace.source.split("\n");
  if (!line || line > lines.length) {
    return names;
  }
  const code = lines[line - 1].replace(/\/\*.*?\*\/|\/\/.*$/g, " ").replace(/"(\\.|[^"\\])*"|'(\\.|[^'\\])*'/g, " ");
  for (const found of code.matchAll(/(\.|->)?\s*([A-Za-z_]\w*)/g)) {
    if (!found[1]) {
      names.add(found[2]);
    }
  }
  return names;
}

// ---- Drawing a step.

function renderStatic() {
  const said = words();
  document.documentElement.lang = language;
  for (const labelled of document.querySelectorAll("[data-text]")) {
    labelled.textContent = said[labelled.dataset.text];
  }
  const switcher = document.getElementById("language");
  switcher.textContent = said.switch_to;
  switcher.lang = said.switch_lang;
  const title = trace ? said.title(trace.program) : said.untitled;
  document.title = title;
  document.getElementById("title").textContent = title;
  if (trace) {
    renderMachine();
  }
}

function renderSource() {
  const listing = document.getElementById("source");
  const lines = trace.source.split("\n");
  if (lines.length > 1 && lines[lines.length - 1] === "") {
    lines.pop();
  }
  const width = String(lines.length).length;
  const listed = element("code");
  lines.forEach((code, i) => {
    const line = element("span", "line");
    line.dataset.line = String(i + 1);
    line.style.setProperty("--number-width", width + "ch");
    line.append(
      element("span", "marker"),
      element("span", "number", String(i + 1).padStart(width, " ")),
      element("span", "code", code),
    );
    listed.append(line);
  });
  listing.replaceChildren(listed);
}

function renderMachine() {
  const said = words();
  const machine = trace.machine;
  const facts = [
    ["row", machine.row || said.none],
    ["architecture", machine.architecture || said.unknown],
    ["system", machine.system || said.unknown],
    ["pointer_bytes", said.bytes(machine.pointer_bytes)],
    ["byte_order", said[machine.byte_order + "_name"] || said.unknown],
    ["compiler", machine.compiler || said.unknown],
    ["runner", said[machine.runner] || machine.runner || said.unknown],
  ];
  const list = document.getElementById("machine");
  list.replaceChildren();
  for (const [key, value] of facts) {
    const fact = element("dd", "", value);
    fact.dataset.fact = key;
    list.append(element("dt", "", said[key]), fact);
  }
  document.getElementById("remake").textContent = trace.made_by || "";
  document.getElementById("wine-note").hidden = machine.runner !== "wine" && machine.system !== "Windows";
  // Pages of earlier versions say nothing of a sandbox: they had none to say.
  document.getElementById("sandbox-note").hidden = trace.sandbox !== false;
  // Pages of earlier versions say nothing of the reads.
  document.getElementById("reads-note").hidden = trace.reads !== false;
}

function renderStep() {
  const said = words();
  const change = trace.steps[step];
  const count = trace.steps.length;
  document.getElementById("counter").textContent = said.counter(step + 1, count);
  // aria-disabled rather than disabled: a disabled button would drop the
  // keyboard's focus at either end of the run.
  document.getElementById("previous").setAttribute("aria-disabled", String(step === 0));
  document.getElementById("next").setAttribute("aria-disabled", String(step === count - 1));

  const at = change.line !== null && change.line !== undefined ? change.line : change.at;
  const ran = ranAt(step);
  for (const line of document.querySelectorAll("#source .line")) {
    const number = Number(line.dataset.line);
    const isNext = number === at;
    const isRan = number === ran;
    line.classList.toggle("next", isNext);
    line.classList.toggle("ran", isRan);
    line.firstChild.textContent = (isRan ? "✓" : " ") + (isNext ? "▶" : " ");
  }

  const state = stateAt(step);
  const seen = model(state, step);
  renderMemory(state, seen, change);
  renderSentences(state, seen, change);
  renderOutput();
  announce(state, change, count);
  drawArrows(seen);
}

// Which bytes of an object the step changed, and which it stored again with
// the bytes they held.
function touched(change, id, size) {
  const changed = new Uint8Array(size);
  const stored = new Uint8Array(size);
  for (const [object, offset, text] of change.bytes || []) {
    if (object === id) {
      changed.fill(1, offset, Math.min(size, offset + text.length / 2));
    }
  }
  for (const [object, offset, length] of change.stored || []) {
    if (object === id) {
      stored.fill(1, offset, Math.min(size, offset + length));
    }
  }
  if ((change.enter || []).includes(id)) {
    changed.fill(0);
    stored.fill(0);
  }
  return { changed, stored };
}

// The regions in address order, higher addresses above: on Linux the stack
// lies above the heap, above the static storage and the literals; under
// wine the program's own image is highest.
function renderMemory(state, seen, change) {
  const said = words();
  // The stack as long as a frame is drawn, even one with no variables.
  const regions = new Map(state.stack.length > 0 ? [["stack", []]] : []);
  for (const info of seen.drawn.values()) {
    const name = regionOf(info.object);
    if (!regions.has(name)) {
      regions.set(name, []);
    }
    regions.get(name).push(info);
  }
  const top = (infos) =>
    infos.reduce((found, info) => (info.object.address && startOf(info.id) > found ? startOf(info.id) : found), 0n);
  // The stack first, above main's arguments only where they lie above it.
  const first = BigInt(Number.MAX_SAFE_INTEGER);
  const stackTop = top(regions.get("stack") || []);
  const highest = ([name, infos]) =>
    (name === "stack" ? first : name === "arguments" && top(infos) > stackTop ? first + 1n : top(infos));
  const ordered = [...regions.entries()].sort((a, b) => {
    const difference = highest(b) - highest(a);
    return difference > 0n ? 1 : difference < 0n ? -1 : 0;
  });
  const area = document.getElementById("regions");
  area.replaceChildren();
  for (const [name, infos] of ordered) {
    const region = element("section", "region");
    region.dataset.region = name;
    const key = "region:" + name;
    const open = !folded.has(key);
    const heading = element("h3", "region-heading");
    heading.id = "region-" + name;
    heading.append(foldButton(key, open, said.regions[name]));
    region.setAttribute("aria-labelledby", heading.id);
    region.append(heading);
    const body = element("div", "region-body");
    body.hidden = !open;
    if (name === "stack") {
      renderFrames(body, state, infos, change, seen);
    } else {
      renderBoxes(body, state, infos.filter((info) => info.object.owner !== "library"), change, "h4");
      const library = infos.filter((info) => info.object.owner === "library");
      if (library.length > 0) {
        const size = library.reduce((sum, info) => sum + info.object.size, 0);
        const note = element("p", "library", said.library_blocks(library.length, size));
        body.append(note);
      }
    }
    region.append(body);
    area.append(region);
  }
}

function foldButton(key, open, label) {
  const said = words();
  const button = element("button", "fold");
  button.type = "button";
  button.setAttribute("aria-expanded", String(open));
  button.dataset.fold = key;
  button.append(element("span", "fold-mark", open ? "▾" : "▸"), element("span", "fold-label", label));
  button.title = open ? said.fold_open : said.fold_closed;
  return button;
}

function byAddress(infos) {
  return infos.slice().sort((a, b) => {
    const difference = startOf(b.id) - startOf(a.id);
    return difference > 0n ? 1 : difference < 0n ? -1 : 0;
  });
}

function renderFrames(body, state, infos, change, seen) {
  const said = words();
  const byFrame = new Map(state.stack.map((frame) => [frame, []]));
  for (const info of infos) {
    if (byFrame.has(info.object.frame)) {
      byFrame.get(info.object.frame).push(info);
    }
  }
  const calls = callLines();
  // Outermost first: main's frame lies at the highest addresses.
  for (const frame of state.stack) {
    const group = element("div", "frame");
    group.dataset.frame = String(frame);
    group.dataset.function = trace.frames[frame];
    group.classList.toggle("current", frame === state.stack[state.stack.length - 1]);
    const heading = element("h4", "frame-name", said.frame(trace.frames[frame], calls.get(frame)));
    group.append(heading);
    const own = byFrame.get(frame);
    for (const info of own.filter((info) => info.object.kind === "reference")) {
      group.append(referenceLine(state, seen, info));
    }
    renderBoxes(group, state, own.filter((info) => info.object.kind !== "reference"), change, "h5");
    body.append(group);
  }
  if (trace.steps[step].deeper || (state.index >= 0 && deeperAt(state.index))) {
    body.append(element("p", "deeper", said.deeper(trace.limits.depth)));
  }
}

function deeperAt(index) {
  return Boolean(trace.steps[index].deeper);
}

// The line each frame was called from: the line of its caller at the step
// it was called.
let callLineCache = null;
function callLines() {
  if (callLineCache === null) {
    callLineCache = new Map();
    trace.steps.forEach((change, index) => {
      if (isCall(index)) {
        const now = stacks[index];
        callLineCache.set(now[now.length - 1], trace.steps[index - 1].line);
      }
    });
  }
  return callLineCache;
}

function referenceLine(state, seen, info) {
  const said = words();
  const to = state.refers.get(info.id);
  let text = said.reference_unset(info.object.name);
  if (to) {
    const target = resolve(state, seen.drawn, { value: address(to), function: false, points: info.object.type });
    const name = target.kind === "object" ? target.name : to;
    const capture = { value: said.capture_value, reference: said.capture_reference }[info.object.capture];
    text = (capture || said.reference_of)(info.object.name, name);
  }
  const line = element("p", "reference", text);
  line.dataset.name = info.object.name;
  return line;
}

function renderBoxes(parent, state, infos, change, level) {
  const said = words();
  // A variable with no place in memory first, then the others by address.
  for (const info of infos.filter((info) => info.object.address === undefined)) {
    parent.append(box(state, info, change, level));
  }
  let below = null;
  for (const info of byAddress(infos.filter((info) => info.object.address !== undefined))) {
    if (below !== null && regionOf(info.object) === "stack") {
      const gap = startOf(below.id) - (startOf(info.id) + BigInt(objectSize(state, info.id)));
      if (gap > 0n && gap < 4096n) {
        parent.append(element("p", "gap", said.gap(Number(gap))));
      }
    }
    parent.append(box(state, info, change, level));
    below = info;
  }
}

// The line whose run made each heap block: the line that ran in the step
// the block came in.
function blockLine(id) {
  const index = enteredAt(id);
  return index > 0 ? trace.steps[index - 1].line : trace.steps[index].line;
}

function titleOf(info, state) {
  const said = words();
  const object = info.object;
  if (object.kind === "block") {
    const block = said.block_title(objectSize(state, info.id), object.by, blockLine(info.id));
    return info.node ? said.node_title(nodeHeading(state, info), block) : block;
  }
  if (object.kind === "literal") {
    return said.literal_title(literalText(info));
  }
  if (object.kind === "argument") {
    return object.index === undefined ? said.arguments_title(type(object.type).count - 1)
      : said.argument_title(object.index, literalText(info));
  }
  return object.name;
}

function box(state, info, change, level) {
  const said = words();
  const object = info.object;
  const made = element("div", "box");
  made.id = "object-" + info.id;
  made.dataset.id = String(info.id);
  made.dataset.name = object.name || "";
  made.dataset.label = labelOf(info, "");
  made.dataset.kind = object.kind;
  const heading = element(level, "name", titleOf(info, state));
  if (said.kinds[object.kind]) {
    heading.append(" ", element("span", "kind", said.kinds[object.kind]));
  }
  made.append(heading);
  if (object.address === undefined) {
    made.classList.add("no-memory");
    const text = state.texts.get(info.id);
    // As it is at this step: the register that holds it changes, and where
    // gdb finds no value of it here, none can be read.
    made.append(element("p", "note", typeof text === "string" ? `${said.register}: ${text}` : said.optimized_out));
    return made;
  }
  made.dataset.address = object.address;
  made.dataset.size = String(objectSize(state, info.id));
  const facts = element("dl", "facts");
  const add = (label, value, className) => {
    const fact = element("div", "fact");
    fact.append(element("dt", "", said[label]), element("dd", className, value));
    facts.append(fact);
  };
  const layout = info.layout !== null ? type(info.layout) : null;
  add("type", layout ? layout.name : "—", "type");
  add("size", said.bytes(objectSize(state, info.id)), "size");
  add("address", object.address, "address");
  const bytes = state.bytes.get(info.id);
  if (info.freed !== undefined || !bytes) {
    made.classList.add("freed");
    made.append(facts, element("p", "note", said.freed(lineOfStep(info.freed))));
    return made;
  }
  const whole = holding(state, info.id, 0, bytes.length);
  // An object of a class that is not constructed yet says so, whatever
  // its parts.
  if (layout && (isScalar(layout) || layout.view || (whole === "before" && layout.class))) {
    add("value", valueText(state, info, layout, bytes, 0, whole), "value");
  }
  made.append(facts);
  made.append(layoutOf(state, info, change, bytes));
  if (bytes.length < objectSize(state, info.id)) {
    made.append(element("p", "note kept", keptNote(info, layout, bytes.length, objectSize(state, info.id))));
  }
  const note = stateNote(state, info, bytes.length);
  if (note) {
    made.append(element("p", "note", note));
  }
  markLeak(made, heading, state, info);
  made.classList.toggle("not-set", whole !== "value");
  return made;
}

// A node or a control block named with what it holds, once it holds it:
// a node of l holding 3, the control block of p, which holds *p (5).
function nodeHeading(state, info) {
  const said = words();
  const node = info.node;
  const whole = said.node_of[node.kind](node.container);
  const bytes = state.bytes.get(info.id);
  const storage = fieldAt(info.layout, node.kind === "control" ? ["_M_impl", "_M_storage"] : ["_M_storage"]);
  if (!bytes || !storage) {
    return whole;
  }
  const text = (part) => {
    const described = part ? type(part.type) : null;
    if (!described || !(isScalar(described) || described.view) ||
      holding(state, info.id, part.offset, described.size) !== "value") {
      return null;
    }
    if (described.view && described.view.kind === "string") {
      return stringText(bytes, part.offset, described.view);
    }
    return valueText(state, info, described, bytes, part.offset, "value");
  };
  if (node.kind === "control") {
    const shared = text(storage);
    return shared === null ? whole : said.node_holds.shared(whole, "*" + node.container, shared);
  }
  if (node.of === "map") {
    const key = text(fieldAt(storage.type, ["first"], storage.offset));
    const value = text(fieldAt(storage.type, ["second"], storage.offset));
    return key === null || value === null ? whole : said.node_holds.pair(whole, key, value);
  }
  const element = text(storage);
  return element === null ? whole : said.node_holds.element(whole, element);
}

// The part of a type reached by the names of its fields, with where it
// starts; null where there is none.
function fieldAt(typeIndex, names, base = 0) {
  let found = { type: typeIndex, offset: base };
  for (const name of names) {
    const part = partsOf(type(found.type)).find((candidate) => candidate.name === "." + name);
    if (!part) {
      return null;
    }
    found = { type: part.type, offset: found.offset + part.offset };
  }
  return found;
}

// The words on an object longer than the trace keeps: how much of it is drawn.
function keptNote(info, layout, kept, size) {
  const said = words();
  const what = info.object.kind === "block" ? "block" : layout && layout.kind === "array" ? "array" : "variable";
  const number = new Intl.NumberFormat(language);
  return said.kept_bytes(number.format(kept), number.format(size), what);
}

// The line a step ran: where something it did took place.
function lineOfStep(index) {
  return index > 0 ? trace.steps[index - 1].line : trace.steps[index].line;
}

// An object of one of C++'s classes, which exists once constructed.
function isClass(info) {
  return info.layout !== null && Boolean(type(info.layout).class);
}

function isScalar(described) {
  return !["array", "struct", "union", "bytes"].includes(described.kind);
}

function valueText(state, info, described, bytes, offset, holds) {
  const said = words();
  if (holds === "none") {
    return said.no_value;
  }
  if (holds === "unknown") {
    return said.unknown_value;
  }
  if (holds === "before") {
    return isClass(info) ? said.unconstructed : said.before_value;
  }
  if (described.view) {
    return viewSummary(described, bytes, offset);
  }
  return scalarText(described, bytes, offset);
}

function viewSummary(described, bytes, offset) {
  const said = words();
  const view = described.view;
  const width = trace.machine.pointer_bytes;
  if (view.kind === "vector") {
    const size = BigInt(type(view.element).size || 1);
    const start = unsignedOf(bytes, offset + view.start, width);
    const used = (unsignedOf(bytes, offset + view.finish, width) - start) / size;
    const room = (unsignedOf(bytes, offset + view.end, width) - start) / size;
    return said.vector(Number(used), Number(room));
  }
  return said.string(stringText(bytes, offset, view));
}

// A std::string's text, from its own bytes or its block's.
function stringText(bytes, offset, view) {
  const length = Number(unsignedOf(bytes, offset + view.length, view.length_size));
  const pointer = unsignedOf(bytes, offset + view.pointer, trace.machine.pointer_bytes);
  const state = stateAt(step);
  for (const [id, held] of state.bytes) {
    const start = startOf(id);
    if (pointer >= start && pointer < start + BigInt(held.length)) {
      const from = Number(pointer - start);
      let text = "";
      for (const byte of held.subarray(from, Math.min(held.length, from + Math.min(length, 200)))) {
        text += charText(byte).slice(1, -1).replace("\\'", "'").replace('"', '\\"');
      }
      return `"${text}${length > 200 ? "…" : ""}"`;
    }
  }
  return "…";
}

// What each scalar of an object holds, its elements' and fields': a value,
// leftovers, or what the page cannot tell.
function leafHoldings(state, info) {
  const found = new Set();
  const limit = state.bytes.has(info.id) ? state.bytes.get(info.id).length : 0;
  const walk = (typeIndex, base) => {
    const described = type(typeIndex);
    if (found.size > 2) {
      return;
    }
    if (isScalar(described) || described.view || described.kind === "bytes") {
      found.add(holding(state, info.id, base, described.size));
    } else {
      for (const part of partsWithin(described, limit - base)) {
        walk(part.type, base + part.offset);
      }
      for (const group of described.kind === "array" ? [] : bitGroups(described)) {
        found.add(holding(state, info.id, base + group.offset, group.size));
      }
    }
  };
  if (info.layout !== null) {
    walk(info.layout, 0);
  }
  return found;
}

function stateNote(state, info, size) {
  const said = words();
  const holds = holding(state, info.id, 0, size);
  if (holds === "before") {
    return isClass(info) ? said.unconstructed_note(info.object.line) : said.before_note(info.object.line);
  }
  const leaves = leafHoldings(state, info);
  if (leaves.has("value") && leaves.size > 1) {
    return info.object.kind === "block" ? null : said.partly;
  }
  if (holds === "none") {
    return said.no_value_note;
  }
  if (holds === "unknown") {
    return said.unknown_note;
  }
  return null;
}

// The bytes of an object as cells: grouped by element and field where its
// type says what they are, each group named.
function layoutOf(state, info, change, bytes) {
  const { changed, stored } = touched(change, info.id, bytes.length);
  const area = element("div", "layout");
  const cells = (offset, size, leaf) => cellList(state, info, bytes, offset, size, changed, stored, leaf);
  if (info.layout === null) {
    area.append(cells(0, bytes.length, null));
    return area;
  }
  const described = type(info.layout);
  if (isScalar(described)) {
    area.append(cells(0, described.size, described));
  } else if (described.view) {
    area.append(...viewParts(state, info, described, 0, cells));
  } else {
    area.append(...parts(state, info, info.layout, "", 0, cells, bytes, { changed, stored }));
  }
  return area;
}

const FOLD_FROM = 12;
const SHOWN_FIRST = 6;
const SHOWN_LAST = 2;
// The most elements a fold keeps in sight for what the last step did to
// them; a marker that hides more of those is marked changed itself.
const SHOWN_CHANGED = 8;

// The elements of a folded array that stay in sight: the first ones, the
// last ones drawn, and those whose bytes the last step changed or stored.
// A run of one hidden element is shown rather than folded.
function shownElements(described, base, count, marks) {
  const size = type(described.element).size;
  const shown = new Set();
  for (let i = 0; i < Math.min(SHOWN_FIRST, count); i++) {
    shown.add(i);
  }
  for (let i = Math.max(count - SHOWN_LAST, 0); i < count; i++) {
    shown.add(i);
  }
  let touchedShown = 0;
  for (const flags of [marks.changed, marks.stored]) {
    let at = flags.indexOf(1, base);
    while (at >= 0 && at < base + count * size && touchedShown < SHOWN_CHANGED) {
      const index = Math.floor((at - base) / size);
      if (!shown.has(index)) {
        shown.add(index);
        touchedShown += 1;
      }
      at = flags.indexOf(1, base + (index + 1) * size);
    }
  }
  for (let i = 1; i < count - 1; i++) {
    if (!shown.has(i) && shown.has(i - 1) && shown.has(i + 1)) {
      shown.add(i);
    }
  }
  return shown;
}

// The marker that stands for a run of hidden elements: a click shows them
// all. It holds their addresses, for the arrows that point into them.
function foldMarker(info, path, base, hidden, marks) {
  const said = words();
  const first = hidden[0];
  const last = hidden[hidden.length - 1];
  const size = type(first.type).size;
  const start = base + first.offset;
  const end = base + last.offset + size;
  const marker = element("button", "fold-marker", said.more_elements(hidden.length,
    labelOf(info, path + first.name), labelOf(info, path + last.name)));
  marker.type = "button";
  marker.setAttribute("aria-expanded", "false");
  marker.dataset.unfold = `${info.id}:${path}`;
  marker.dataset.address = hex(startOf(info.id) + BigInt(start));
  marker.dataset.size = String(end - start);
  const touchedHere = (flags) => flags.subarray(start, end).some(Boolean);
  if (touchedHere(marks.changed) || touchedHere(marks.stored)) {
    marker.classList.add("changed");
    marker.append(element("span", "visually-hidden", ", " + said.changed));
  }
  return marker;
}

// The parts of a type, those the trace kept bytes of, with a long array's
// folded away but for the elements in sight (shownElements).
function partsShown(info, typeIndex, path, base, bytes, marks) {
  const described = type(typeIndex);
  const limit = bytes.length - base;
  if (described.kind === "struct" || described.kind === "union") {
    return withPadding([...partsOf(described), ...bitGroups(described)], described.size).filter((part) => part.offset < limit);
  }
  const list = partsWithin(described, limit);
  if (described.kind !== "array" || list.length < FOLD_FROM || unfolded.has(`${info.id}:${path}`)) {
    return list;
  }
  const shown = shownElements(described, base, list.length, marks);
  const kept = [];
  let hidden = [];
  list.forEach((part, index) => {
    if (!shown.has(index)) {
      hidden.push(part);
      return;
    }
    if (hidden.length > 0) {
      kept.push({ fold: foldMarker(info, path, base, hidden, marks) });
      hidden = [];
    }
    kept.push(part);
  });
  return kept;
}

function parts(state, info, typeIndex, path, base, cells, bytes, marks) {
  const said = words();
  const described = type(typeIndex);
  const made = [];
  if (described.kind === "bytes") {
    return [cells(base, described.size, null)];
  }
  const key = `${info.id}:${path}`;
  const used = info.used !== null && info.used !== undefined && path === "" ? info.used : null;
  for (const part of partsShown(info, typeIndex, path, base, bytes, marks)) {
    if (part.fold) {
      made.push(part.fold);
      continue;
    }
    if (part.bitGroup) {
      made.push(bitGroup(state, info, part, path, base, cells, bytes));
      continue;
    }
    if (part.padding) {
      // Bytes of no field: the compiler's padding, which keeps the next
      // field at the address its type wants.
      const pad = element("div", "part padding");
      pad.dataset.address = hex(startOf(info.id) + BigInt(base + part.offset));
      pad.dataset.size = String(part.size);
      pad.append(element("span", "part-name", said.padding), cells(base + part.offset, part.size, null));
      made.push(pad);
      continue;
    }
    const inner = type(part.type);
    const group = element("div", isScalar(inner) ? "part scalar" : "part group");
    const label = labelOf(info, path + part.name);
    group.dataset.path = label;
    group.dataset.address = hex(startOf(info.id) + BigInt(base + part.offset));
    group.dataset.size = String(inner.size);
    group.append(element("span", "part-name", label));
    if (used !== null && described.kind === "array" && part.index >= used) {
      group.classList.add("unused");
      group.append(element("span", "part-value", said.not_in_use));
    }
    // A scalar that the end of the bytes kept cuts has no value to show.
    const whole = base + part.offset + inner.size <= bytes.length;
    if (isScalar(inner)) {
      const holds = holding(state, info.id, base + part.offset, inner.size);
      if (!group.classList.contains("unused") && whole) {
        group.append(element("span", "part-value", valueText(state, info, inner, bytes, base + part.offset, holds)));
      }
      group.append(cells(base + part.offset, inner.size, inner));
    } else if (inner.view && whole) {
      group.append(element("span", "part-value", valueText(state, info, inner, bytes, base + part.offset, "value")));
      group.append(...viewParts(state, info, inner, base + part.offset, cells));
    } else if (inner.view) {
      group.append(cells(base + part.offset, inner.size, null));
    } else {
      group.append(...parts(state, info, part.type, path + part.name, base + part.offset, cells, bytes, marks));
    }
    made.push(group);
  }
  if (described.kind === "array" && elementsWithin(described, bytes.length - base) >= FOLD_FROM && unfolded.has(key)) {
    const fewer = element("button", "fold-marker", said.fewer_elements);
    fewer.type = "button";
    fewer.setAttribute("aria-expanded", "true");
    fewer.dataset.unfold = key;
    made.push(fewer);
  }
  return made;
}

// Bit fields that share bytes: the bytes once, and each field by name with
// its value and its bits, for a store into one changes its bits alone.
function bitGroup(state, info, group, path, base, cells, bytes) {
  const said = words();
  const made = element("div", "part group bit-group");
  made.dataset.address = hex(startOf(info.id) + BigInt(base + group.offset));
  made.dataset.size = String(group.size);
  made.append(element("span", "part-name", said.bit_fields));
  const list = element("ul", "bit-fields");
  const names = [];
  for (const field of group.fields) {
    const label = labelOf(info, path + field.name);
    names.push(label);
    const bits = bitFieldBits(field, bytes, base);
    const holds = holding(state, info.id, base + field.offset, field.size);
    const row = element("li", "bit-field");
    row.dataset.path = label;
    row.append(element("span", "part-name", label),
      element("span", "part-value", holds === "value" ? bitFieldText(field, bits) : valueText(state, info, null, bytes,
        0, holds)),
      element("span", "bits", said.bits(field.bits, bits.toString(2).padStart(field.bits, "0"))));
    list.append(row);
  }
  const shared = names.length > 1 ? said.bits_shared(listed(names)) : said.bits_alone(names[0]);
  made.append(list, element("p", "shared", shared), cells(base + group.offset, group.size, null));
  return made;
}

// Names as a sentence lists them: a, b and c.
function listed(names) {
  return names.length < 2 ? names.join("") : `${names.slice(0, -1).join(", ")} ${words().and} ${names[names.length - 1]}`;
}

// A struct's fields with the bytes between them and after the last, which
// belong to none.
function withPadding(fields, size) {
  const list = [];
  let end = 0;
  for (const field of fields.slice().sort((a, b) => a.offset - b.offset)) {
    if (field.offset > end) {
      list.push({ padding: true, offset: end, size: field.offset - end });
    }
    list.push(field);
    end = Math.max(end, field.offset + (field.bitGroup ? field.size : type(field.type).size));
  }
  if (size > end) {
    list.push({ padding: true, offset: end, size: size - end });
  }
  return list;
}

// A std::vector's three pointers, or a std::string's pointer, length and
// own room, each a part of its own.
function viewParts(state, info, described, base, cells) {
  const said = words();
  const view = described.view;
  const width = trace.machine.pointer_bytes;
  const pieces = view.kind === "vector"
    ? [[view.start, width], [view.finish, width], [view.end, width]].map(([offset, size], i) => [said.vector_parts[i], offset, size])
    : [[said.string_parts[0], view.pointer, width], [said.string_parts[1], view.length, view.length_size]];
  if (view.kind === "string" && view.buffer !== undefined) {
    pieces.push([said.string_parts[2], view.buffer, view.buffer_size]);
  }
  return pieces.map(([name, offset, size]) => {
    const group = element("div", "part scalar view-part");
    group.dataset.path = labelOf(info, "") + " · " + name;
    group.dataset.address = hex(startOf(info.id) + BigInt(base + offset));
    group.dataset.size = String(size);
    group.append(element("span", "part-name", name));
    const char = view.kind === "string" && offset === view.buffer ? type(view.element) : null;
    group.append(cells(base + offset, size, char));
    return group;
  });
}

function cellList(state, info, bytes, offset, size, changed, stored, leaf) {
  const said = words();
  const list = element("ol", "cells");
  list.setAttribute("aria-label", said.cells(labelOf(info, "")));
  const start = startOf(info.id);
  const isChar = leaf !== null && leaf.kind === "char";
  const terminator = isChar && info.layout !== null && type(info.layout).kind === "array" ? bytes.indexOf(0) : -1;
  // A store writes a whole scalar: where the type says what the bytes are,
  // they hold a value together; a block's bytes without a type, each alone.
  const whole = leaf !== null ? holding(state, info.id, offset, size) : null;
  for (let i = offset; i < Math.min(offset + size, bytes.length); i++) {
    const cell = element("li", "cell");
    cell.dataset.address = hex(start + BigInt(i));
    const holds = whole !== null ? whole : holding(state, info.id, i, 1);
    cell.classList.toggle("changed", changed[i] === 1);
    cell.classList.toggle("stored", changed[i] !== 1 && stored[i] === 1);
    cell.classList.toggle("leftover", holds !== "value");
    cell.append(element("span", "byte", hexByte(bytes[i])));
    if (isChar) {
      cell.append(element("span", "char", charText(bytes[i]).slice(1, -1)));
    }
    cell.append(element("span", "offset", "+" + i));
    const hiddenWords = [];
    if (changed[i] === 1) {
      hiddenWords.push(said.changed);
    } else if (stored[i] === 1) {
      hiddenWords.push(said.stored_same);
    }
    if (holds !== "value") {
      hiddenWords.push(said.leftover);
    }
    if (i === terminator) {
      cell.classList.add("terminator");
      hiddenWords.push(said.terminator);
    }
    if (hiddenWords.length > 0) {
      cell.append(element("span", "visually-hidden", " " + hiddenWords.join(", ")));
    }
    list.append(cell);
  }
  return list;
}

// ---- What the pointers hold, in words, and what else the step shows.

function pointerSentence(state, pointer) {
  const said = words();
  const name = pointer.name;
  const target = pointer.target;
  const shown = hex(pointer.value);
  if (pointer.holds === "none") {
    return said.pointer_leftover(name);
  }
  if (pointer.holds === "unknown") {
    return said.pointer_unknown(name, shown);
  }
  switch (target.kind) {
    case "null":
      return said.pointer_null(name);
    case "code":
      return target.named ? said.pointer_function(name, target.named.name, target.named.in) : said.pointer_code(name);
    case "object": {
      if (target.pastEnd) {
        return said.pointer_past_end_other(name, target.name, labelOf(target.pastEnd, ""));
      }
      if (target.part.within > 0) {
        return said.pointer_into(name, target.part.within, target.name, shown);
      }
      const order = trace.machine.byte_order === "big" ? said.most : said.least;
      const whole = target.part.path === "" && Boolean(target.info.object.name);
      return said.pointer_to(name, target.name, shown, pointer.size, order, whole);
    }
    case "past-end": {
      const count = type(target.info.layout).count;
      return target.there ? said.pointer_past_end_there(name, labelOf(target.info, ""), count, target.there.name)
        : said.pointer_past_end(name, labelOf(target.info, ""), count);
    }
    case "freed":
      return said.pointer_freed(name, lineOfStep(target.at));
    case "returned":
      return said.pointer_returned(name, trace.objects[target.id].name,
        trace.frames[trace.objects[target.id].frame]);
    case "out-of-scope":
      return said.pointer_out_of_scope(name, trace.objects[target.id].name);
    case "library":
      return said.pointer_library(name);
    default:
      return said.pointer_elsewhere(name, shown);
  }
}

function renderSentences(state, seen, change) {
  const said = words();
  const machine = trace.machine;
  const order = machine.byte_order === "big" ? said.most : said.least;
  document.getElementById("byte-order").textContent =
    (said[machine.byte_order] || "") + " " + said.width(machine.pointer_bytes, order);
  const list = document.getElementById("pointers");
  list.replaceChildren();
  for (const pointer of seen.pointers) {
    if (pointer.holds === "before") {
      continue;
    }
    const item = element("li", "", pointerSentence(state, pointer));
    item.dataset.from = hex(pointer.address);
    item.dataset.name = pointer.name;
    item.classList.toggle("fault", ["freed", "returned", "past-end", "out-of-scope"].includes(pointer.target.kind));
    list.append(item);
  }
  for (const info of seen.drawn.values()) {
    const bytes = state.bytes.get(info.id);
    for (const view of bytes ? viewsIn(state, info, bytes.length) : []) {
      const item = element("li", "", viewSentence(state, info, view, bytes));
      item.dataset.from = hex(startOf(info.id) + BigInt(view.offset));
      item.dataset.name = view.label;
      list.append(item);
    }
  }
  const notes = document.getElementById("notes");
  notes.replaceChildren();
  const ran = lineOfStep(step);
  for (const [id, offset] of change.unset_reads || []) {
    const info = seen.drawn.get(id);
    const name = info ? labelOf(info, info.layout !== null ? partAt(info.layout, offset).path : "") : "?";
    notes.append(element("li", "fault", said.unset_read(ran, name)));
  }
  for (const fault of change.faults || []) {
    const item = element("li", "fault", faultSentence(state, seen, fault, ran));
    item.dataset.fault = fault.kind;
    notes.append(item);
  }
  if (step === trace.steps.length - 1) {
    const leaks = [...seen.drawn.values()].filter((info) => isProgramBlock(info.object) && info.freed === undefined &&
      state.live.has(info.id));
    if (leaks.length > 0 && trace.ended && trace.ended.how === "exit") {
      notes.append(element("li", "fault", said.leaks(leaks.map((info) => titleOf(info, state)).join("; "))));
    }
    notes.append(element("li", "ended", endSentence()));
  }
  notes.hidden = notes.children.length === 0;
}

function viewSentence(state, info, view, bytes) {
  const said = words();
  const described = type(partAt(info.layout, view.offset).type);
  void described;
  const width = trace.machine.pointer_bytes;
  const pointer = unsignedOf(bytes, view.offset, width);
  const seenType = findViewType(info.layout, view.offset);
  if (seenType && seenType.view.kind === "vector") {
    const base = view.offset - seenType.view.start;
    const size = BigInt(type(seenType.view.element).size || 1);
    const used = Number((unsignedOf(bytes, base + seenType.view.finish, width) - pointer) / size);
    const room = Number((unsignedOf(bytes, base + seenType.view.end, width) - pointer) / size);
    return pointer === 0n ? said.vector_empty(view.label) : said.vector_holds(view.label, used, room);
  }
  const base = view.offset - seenType.view.pointer;
  const own = pointer >= startOf(info.id) && pointer < startOf(info.id) + BigInt(objectSize(state, info.id));
  return said.string_holds(view.label, stringText(bytes, base, seenType.view), own);
}

// The std::vector or std::string type whose pointer lies at OFFSET.
function findViewType(typeIndex, offset) {
  const described = type(typeIndex);
  if (described.view) {
    const at = described.view.kind === "vector" ? described.view.start : described.view.pointer;
    return at === offset ? described : null;
  }
  if (described.kind === "array") {
    const size = type(described.element).size;
    return size > 0 ? findViewType(described.element, offset % size) : null;
  }
  for (const part of partsOf(described)) {
    const size = type(part.type).size;
    if (offset >= part.offset && offset < part.offset + size) {
      return findViewType(part.type, offset - part.offset);
    }
  }
  return null;
}

function endSentence() {
  const said = words();
  const ended = trace.ended || {};
  const line = ended.line;
  let at = ended.address !== undefined ? said.at_address(ended.address) : "";
  if (ended.address_unknown) {
    at = said.at_no_address;
  }
  switch (ended.how) {
    case "exit":
      return said.ended_exit(ended.status);
    case "signal":
      return said.ended_signal(ended.signal, (said.meanings[ended.signal] || said.meanings.other) + at, line);
    case "exception":
      return said.ended_exception(ended.exception || ended.signal,
        (said.meanings[ended.exception] || said.meanings.other) + at, line);
    case "exec":
      return said.ended_exec(line, ended.program);
    case "lost":
      return said.ended_lost(line);
    case "limit":
      switch (ended.limit) {
        case "steps":
          return said.limit_steps(trace.limits.steps);
        case "line":
          return said.limit_line(line, trace.limits.line_seconds);
        case "processes":
          return said.limit_processes(line, ended.processes);
        case "interrupted":
          return said.limit_interrupted(line);
        case "memory":
          return said.limit_memory(line, ended.memory);
        case "page":
          return said.limit_page(ended.bytes / 1e6);
        default:
          return said.limit_total(trace.limits.total_seconds);
      }
    default:
      return "";
  }
}

function renderOutput() {
  const said = words();
  const output = document.getElementById("output");
  output.replaceChildren();
  const shown = outputAt(step);
  for (const segment of shown) {
    output.append(segment.kind === "in" ? element("span", "input", segment.text) : segment.text);
  }
  document.getElementById("output-empty").hidden = shown.length > 0;
  document.getElementById("output-cut").hidden = !(trace.output_cut && step === trace.steps.length - 1);
  void said;
}

function announce(state, change, count) {
  const said = words();
  const parts = [said.step(step + 1, count)];
  const ran = ranAt(step);
  if (step === 0) {
    parts.push(said.start(change.line));
  } else if (ran !== undefined && ran !== null) {
    parts.push(said.ran(ran));
  }
  for (const frame of returned(step)) {
    parts.push(said.returns(trace.frames[frame]));
  }
  if (isCall(step)) {
    const now = stacks[step];
    parts.push(said.called(trace.frames[now[now.length - 1]]));
  }
  if (change.line !== null && change.line !== undefined && step > 0) {
    parts.push(said.runs_next(change.line));
  }
  const changed = [...new Set((change.bytes || []).map(([id]) => id))]
    .filter((id) => state.live.has(id))
    .map((id) => titleOf({ id, object: trace.objects[id] }, state));
  if (changed.length > 0) {
    parts.push(said.changed_objects(changed.join(", ")));
  }
  if (step === count - 1) {
    parts.push(endSentence());
  }
  document.getElementById("announcement").textContent = parts.join(" ");
}

// ---- The faults the recording named, and the blocks never freed.

function faultSentence(state, seen, fault, ran) {
  switch (fault.kind) {
    case "overflow":
      return overflowSentence(state, seen, fault, ran);
    case "freed":
      return freedSentence(state, fault, ran);
    case "mismatch":
      return mismatchSentence(state, fault, ran);
    default:
      return "";
  }
}

// The name of the part of an object that starts at OFFSET and has SIZE
// bytes, as the page draws it: p->name, pair.a, or the object itself.
function partName(seen, id, offset, size) {
  const info = seen.drawn.get(id);
  if (!info) {
    return titleOf({ id, object: trace.objects[id] }, stateAt(step));
  }
  return labelOf(info, info.layout === null ? "" : partsCovering(info.layout, offset, size));
}

// The path of the innermost part of a type that holds [OFFSET, OFFSET + SIZE).
function partsCovering(typeIndex, offset, size, path = "") {
  const described = type(typeIndex);
  for (const part of partsOf(described)) {
    const length = type(part.type).size;
    if (offset >= part.offset && offset + size <= part.offset + length) {
      return partsCovering(part.type, offset - part.offset, size, path + part.name);
    }
  }
  return path;
}

// What a store past an end wrote into: each part of each neighbour, with
// its value before and now where a whole scalar was written.
function intoPieces(state, seen, fault) {
  const said = words();
  const pieces = [];
  for (const [id, at, size, before] of fault.into) {
    if (id === null) {
      pieces.push(said.into_nothing(size));
      continue;
    }
    const info = seen.drawn.get(id);
    const bytes = state.bytes.get(id);
    const old = bytesOf(before || "");
    let offset = at;
    while (offset < at + size) {
      const part = info && info.layout !== null ? partAt(info.layout, offset) : null;
      const scalar = part && isScalar(type(part.type)) ? type(part.type) : null;
      const end = scalar ? Math.min(part.start + scalar.size, at + size) : at + size;
      const name = info ? labelOf(info, part ? part.path : "") : partName(seen, id, offset, end - offset);
      if (scalar && part.start === offset && end === offset + scalar.size && bytes && old.length >= end - at) {
        const was = scalarText(scalar, old.subarray(offset - at, end - at), 0);
        pieces.push(said.into_value(name, was, scalarText(scalar, bytes, offset)));
      } else {
        pieces.push(said.into_bytes(name, end - offset));
      }
      offset = end;
    }
  }
  if (pieces.length < 2) {
    return pieces.join("");
  }
  return pieces.slice(0, -1).join(", ") + " " + said.and + " " + pieces[pieces.length - 1];
}

function overflowSentence(state, seen, fault, ran) {
  const said = words();
  const [partOffset, room] = fault.part;
  const [offset, size] = fault.wrote;
  const what = fault.what || partName(seen, fault.object, partOffset, room);
  const past = offset + size > partOffset + room;
  const beyond = past ? offset + size - Math.max(offset, partOffset + room) : Math.min(partOffset, offset + size) - offset;
  const at = offset === partOffset ? what : `${what} +${offset - partOffset}`;
  const who = fault.by === "program" ? said.by_program : said.by_function(fault.by);
  return said.overflow(ran, who, size, at, beyond, past, what, room, intoPieces(state, seen, fault));
}

function freedSentence(state, fault, ran) {
  const said = words();
  const block = titleOf({ id: fault.block, object: trace.objects[fault.block] }, state);
  const freedOn = state.freed.has(fault.block) ? lineOfStep(state.freed.get(fault.block)) : ran;
  const sentence = fault.access === "read" ? said.freed_read : said.freed_write;
  return sentence(ran, fault.size, fault.offset, block, freedOn);
}

function mismatchSentence(state, fault, ran) {
  const said = words();
  const block = titleOf({ id: fault.block, object: trace.objects[fault.block] }, state);
  const pairs = { malloc: "free", calloc: "free", realloc: "free", new: "delete", "new[]": "delete[]" };
  return said.mismatch(ran, block, fault.freed, fault.made, pairs[fault.made] || "free");
}

// A block of the program's own that is still there when the program has
// ended by itself: never freed.
function isLeak(state, info) {
  return step === trace.steps.length - 1 && Boolean(trace.ended) && trace.ended.how === "exit" &&
    isProgramBlock(info.object) && info.freed === undefined && state.live.has(info.id);
}

function markLeak(made, heading, state, info) {
  if (!isLeak(state, info)) {
    return;
  }
  const said = words();
  made.classList.add("leaked");
  heading.append(" ", element("span", "leak-mark", said.leak_mark));
  made.append(element("p", "note leak-note", said.leak_note));
}

// The type each block never freed had when a pointer last said what it
// holds: once the program has ended, no pointer is left to say it.
let leakedLayoutCache = null;
function leakedLayouts() {
  if (leakedLayoutCache === null) {
    leakedLayoutCache = new Map();
    const replayed = freshState();
    for (let index = 0; index < trace.steps.length - 1; index++) {
      apply(replayed, index);
      const drawn = new Map();
      for (const id of replayed.live) {
        const object = trace.objects[id];
        drawn.set(id, { id, object, layout: object.type !== undefined ? object.type : null, label: object.name || null,
          single: false, used: null });
      }
      typeBlocks(replayed, drawn);
      for (const info of drawn.values()) {
        if (isProgramBlock(info.object) && info.layout !== null) {
          leakedLayoutCache.set(info.id, { layout: info.layout, label: info.label, single: info.single, used: info.used });
        }
      }
    }
  }
  return leakedLayoutCache;
}

function keepLeakedTypes(state, drawn, index) {
  if (index !== trace.steps.length - 1 || !trace.ended || trace.ended.how !== "exit") {
    return;
  }
  for (const info of drawn.values()) {
    if (isProgramBlock(info.object) && info.layout === null && leakedLayouts().has(info.id)) {
      Object.assign(info, leakedLayouts().get(info.id));
    }
  }
}

// ---- The arrows.

const SVG = "http://www.w3.org/2000/svg";

// The element that shows the SIZE bytes at START of an object: the box for
// the whole object, else the smallest part of the box that holds them all
// (the outermost of parts alike), or its fold marker where folded away.
function shownAt(id, start, size) {
  const made = document.getElementById("object-" + id);
  if (!made || made.closest(".region-body[hidden]")) {
    return null;
  }
  if (start === startOf(id) && size >= Number(made.dataset.size)) {
    return made;
  }
  let best = made;
  let bestSize = Infinity;
  for (const part of made.querySelectorAll(".part, .fold-marker[data-address]")) {
    const from = address(part.dataset.address);
    const length = Number(part.dataset.size);
    if (start >= from && start + BigInt(size) <= from + BigInt(length) && length < bestSize) {
      best = part;
      bestSize = length;
    }
  }
  return best;
}

// Where the part a pointer is taken to point at lies: its first byte and
// its size (a byte of a block of no type).
function landing(target) {
  const part = target.part;
  const size = part.type !== null ? type(part.type).size : 1;
  return { start: startOf(target.info.id) + BigInt(part.start), size: Math.max(size, 1) };
}

// From the right edge of each pointer's box, level with the pointer's own
// cells, out to a lane of its own right of the boxes, and back to the part
// it points at: the tip lies inside that part.
function drawArrows(seen) {
  const svg = document.getElementById("arrows");
  svg.replaceChildren();
  if (!trace || !seen) {
    return;
  }
  const memory = document.getElementById("memory").getBoundingClientRect();
  const boxes = [...document.querySelectorAll("#regions .box")];
  if (boxes.length === 0) {
    return;
  }
  const right = Math.max(...boxes.map((made) => made.getBoundingClientRect().right)) - memory.left;
  const arrows = [];
  for (const pointer of seen.pointers) {
    const target = pointer.target;
    if (pointer.holds !== "value" || !["object", "freed"].includes(target.kind)) {
      continue;
    }
    const lands = target.kind === "object" ? landing(target) : { start: pointer.value, size: 1 };
    arrows.push({ from: pointer.info.id, at: pointer.address, to: target.kind === "object" ? target.info.id : target.id,
      value: pointer.value, lands, freed: target.kind === "freed" });
  }
  for (const info of seen.drawn.values()) {
    const bytes = seen.drawn.get(info.id) && stepBytes(info.id);
    for (const view of bytes ? viewsIn(stateAt(step), info, bytes.length) : []) {
      const value = unsignedOf(bytes, view.offset, trace.machine.pointer_bytes);
      const target = value === 0n ? null
        : resolve(stateAt(step), seen.drawn, { value, function: false, points: view.element });
      if (target && target.kind === "object") {
        arrows.push({ from: info.id, at: startOf(info.id) + BigInt(view.offset), to: target.info.id, value,
          lands: landing(target) });
      }
    }
  }
  arrows.forEach((arrow, lane) => {
    const fromBox = document.getElementById("object-" + arrow.from);
    const fromPart = shownAt(arrow.from, arrow.at, 1);
    const toPart = shownAt(arrow.to, arrow.lands.start, arrow.lands.size);
    if (!fromBox || !fromPart || !toPart) {
      return;
    }
    const start = fromBox.getBoundingClientRect();
    const level = fromPart.getBoundingClientRect();
    const end = toPart.getBoundingClientRect();
    const startX = start.right - memory.left;
    const startY = level.top + Math.min(level.height / 2, 14) - memory.top;
    // Into the part from above, through the gap over it, so that the
    // arrow crosses no other part of its row.
    const tipX = end.left + Math.min(end.width / 2, 16) - memory.left;
    const tipY = end.top + 5 - memory.top;
    const aboveY = end.top - 6 - memory.top;
    const laneX = right + 12 * ((lane % 16) + 1);
    const group = document.createElementNS(SVG, "g");
    group.setAttribute("class", arrow.freed ? "arrow dangling" : "arrow");
    group.dataset.from = hex(arrow.at);
    group.dataset.to = hex(arrow.value);
    const line = document.createElementNS(SVG, "path");
    line.setAttribute("d", `M ${startX} ${startY} H ${laneX} V ${aboveY} H ${tipX} V ${tipY - 9}`);
    // The head's first point is its tip.
    const head = document.createElementNS(SVG, "path");
    head.setAttribute("class", "head");
    head.setAttribute("d", `M ${tipX} ${tipY} l -6 -11 h 12 z`);
    group.append(line, head);
    svg.append(group);
  });
  svg.style.width = right + 12 * (Math.min(arrows.length, 16) + 2) + "px";
}

function stepBytes(id) {
  return stateAt(step).bytes.get(id);
}

// ---- Moving through the steps.

function go(to) {
  const last = trace.steps.length - 1;
  const wanted = Math.min(Math.max(to, 0), last);
  if (wanted !== step) {
    step = wanted;
    renderStep();
  }
}

function start() {
  renderStatic();
  document.getElementById("language").addEventListener("click", () => {
    language = language === "en" ? "pt-BR" : "en";
    renderStatic();
    if (trace) {
      renderStep();
    }
  });
  if (!trace) {
    document.getElementById("announcement").textContent = refused ? words().other_format(...refused) : words().no_trace;
    document.getElementById("previous").setAttribute("aria-disabled", "true");
    document.getElementById("next").setAttribute("aria-disabled", "true");
    return;
  }
  renderSource();
  // A link may name the step to open at, as in page.html#step=8.
  const named = /^#step=([0-9]+)$/.exec(window.location.hash);
  if (named) {
    step = Math.min(Math.max(Number(named[1]) - 1, 0), trace.steps.length - 1);
  }
  renderStep();
  document.getElementById("previous").addEventListener("click", () => go(step - 1));
  document.getElementById("next").addEventListener("click", () => go(step + 1));
  // Folding a region or unfolding an array keeps the focus on its button,
  // drawn again.
  document.getElementById("regions").addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) {
      return;
    }
    const key = button.dataset.fold || button.dataset.unfold;
    const set = button.dataset.fold ? folded : unfolded;
    if (set.has(key)) {
      set.delete(key);
    } else {
      set.add(key);
    }
    renderStep();
    const again = document.querySelector(`[data-fold="${CSS.escape(key)}"], [data-unfold="${CSS.escape(key)}"]`);
    if (again) {
      again.focus();
    }
  });
  document.addEventListener("keydown", (event) => {
    // In the source or the output, the keys scroll it, as in any text.
    const inText = event.target.closest && event.target.closest("#source, #output");
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || inText) {
      return;
    }
    const moves = {
      ArrowLeft: () => go(step - 1),
      ArrowRight: () => go(step + 1),
      Home: () => go(0),
      End: () => go(trace.steps.length - 1),
    };
    if (moves[event.key]) {
      event.preventDefault();
      moves[event.key]();
    }
  });
  window.addEventListener("resize", () => renderStep());
}

// page.py stores the run gzipped, in base64 (page.html itself holds JSON's
// null), with the format its description gives, which this page reads: a
// run of another format was written by another memstep, and drawing it by
// this page's rules would show what it never held. The page is busy until
// then, which tells the browser checks too when it is drawn.
async function loadTrace() {
  const holder = document.getElementById("trace");
  if (holder.type !== "application/gzip") {
    return JSON.parse(holder.textContent);
  }
  const text = atob(holder.textContent);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) {
    packed[i] = text.charCodeAt(i);
  }
  const stream = new Response(packed).body.pipeThrough(new DecompressionStream("gzip"));
  const run = JSON.parse(await new Response(stream).text());
  const reads = Number(holder.dataset.format);
  if (run.format !== reads) {
    refused = [run.format, reads];
    return null;
  }
  return run;
}

loadTrace().then((run) => {
  trace = run;
  gatherStacks();
  gatherOutput();
  start();
  document.body.removeAttribute("aria-busy");
});
