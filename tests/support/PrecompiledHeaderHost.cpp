// The target that builds a precompiled header which the test executables share; it runs nothing.
int main()
{
    return 0;
}
