// Until the acquisition code (twain/Acquisition.cpp) lands, Scan and Setup and the handling of
// the two notifications do nothing; that file replaces this one.
#include "app/AppDelegate.h"

void AppDelegate::xferReady(void*) {}
void AppDelegate::closeRequest(void*) {}
void AppDelegate::toolBarItemSetup(Sender) {}
void AppDelegate::menuFileSetup(Sender) {}
void AppDelegate::toolBarItemScan(Sender) {}
void AppDelegate::menuFileScan(Sender) {}
