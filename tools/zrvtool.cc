// zrvtool: looks into a Zorvik game. The work is done in the tools library.
#include "commands/shell/tool_main.h"
#include "commands/shell/zrvtool_command.h"

int main(int argc, char** argv) { return zorvik::tools::toolMain("zrvtool", zorvik::tools::runZrvtool, argc, argv); }
