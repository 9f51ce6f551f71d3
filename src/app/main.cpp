// Entry point: the application's whole life is its entry function.
#include "app/shell/App.h"

int main(int argc, char** argv)
{
    return tp::applicationMain(argc, argv);
}
