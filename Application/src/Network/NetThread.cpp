#include "NetThread.h"

int NetThread::NetTranCount = 0;
