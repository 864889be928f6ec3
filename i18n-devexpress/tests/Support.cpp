// The component translation tests' helpers, built into this test program too.
#include "../../i18n-comp/tests/CompTestSupport.cpp"
