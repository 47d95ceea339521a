// Empty handling of the two notifications until the acquisition code (twain/Acquisition.cpp)
// defines them; that file replaces this one.
#include "app/AppDelegate.h"

void AppDelegate::xferReady(void*) {}
void AppDelegate::closeRequest(void*) {}
