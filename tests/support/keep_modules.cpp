// Keeps shared objects mapped until exit, so that leak reports from inside the GL driver name
// their library and the suppressions can match them. Linked into the GL test programs, and
// preloaded into the editor by the end-to-end test.
extern "C" int dlclose(void*)
{
    return 0;
}
