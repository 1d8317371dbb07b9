// The default network, built into the program from the file QUANDREL_NETWORK_FILE names
// (a string, set in CMakeLists.txt), by the assembler: the same for clang, g++ and mingw-w64, ELF and PE alike.
#if defined(_WIN32)
#define QUANDREL_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#else
#define QUANDREL_READ_ONLY_SECTION ".section .rodata\n"
#endif

__asm__(QUANDREL_READ_ONLY_SECTION
        ".balign 64\n"
        ".globl quandrelDefaultNetwork\n"
        "quandrelDefaultNetwork:\n"
        ".incbin \"" QUANDREL_NETWORK_FILE "\"\n"
        ".globl quandrelDefaultNetworkEnd\n"
        "quandrelDefaultNetworkEnd:\n"
        ".byte 0\n"
        ".text\n");
