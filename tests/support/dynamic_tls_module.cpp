// A library with a thread-local block of its own, loaded with dlopen by a test
// so that the block is allocated at run time (dynamic TLS), as the GL driver's are.

extern "C" {

thread_local long g_dynamic_tls_block[4];

/// Touches the block (allocating it in this thread) and returns its address.
long* dynamic_tls_block()
{
    g_dynamic_tls_block[0] = 1;
    return g_dynamic_tls_block;
}
}
