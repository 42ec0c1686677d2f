// varlo-export's command line run inside the test, its two streams kept in memory.
#include "tests/support/export_run.h"

#include "export/command.h"
#include "tests/support/memory_stream.h"

Exported export_with(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string program = "varlo-export";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    MemoryStream out, err;
    int status = export_command(static_cast<int>(argv.size()), argv.data(), out.f, err.f);
    std::string out_text = out.close();
    return {status, err.close(), out_text};
}
