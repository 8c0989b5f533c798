// zrvsetup: sets a game up for Zorvik. The work is done in the tools library.
#include "commands/shell/tool_main.h"
#include "commands/shell/zrvsetup_command.h"

int main(int argc, char** argv) { return zorvik::tools::toolMain("zrvsetup", zorvik::tools::runZrvsetup, argc, argv); }
