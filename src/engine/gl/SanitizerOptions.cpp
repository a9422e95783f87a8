// Built into every program that draws with GL, in sanitizer builds only. The leak checker's
// tracking of dynamic thread-local storage reads blocks of the GL driver's libraries by sizes it
// guesses, and at times crashes on them at exit; without the tracking it scans the rest as ever
// and reports nothing of the driver.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
