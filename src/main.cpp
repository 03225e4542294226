/*
 * Hands the arguments to runProgram; its result becomes the exit code.
 */
#include "app/Startup.h"

int main(int argc, char **argv)
{
    return marlune::runProgram(argc, argv);
}
