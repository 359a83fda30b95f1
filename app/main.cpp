/*
 * Hands the command line to qvmain and returns its exit code.
 */
#include "app/startup/qvmain.h"

int main(int argc, char** argv)
{
    return qvmain(argc, argv);
}
