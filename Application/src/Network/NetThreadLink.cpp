// The data-manager side of the network thread: link supervision (284, 295,
// 296), the file transfer (300, 303), command documents (299) and record
// transmission, USB export and backup (285, 286, 287, 291). These are the
// thread's entry points; the link, the transfer and the record work fill them.
#include "NetThread.h"

void NetThread::_LinkProbe() {}
void NetThread::_ReceivePoll() {}
void NetThread::_KeepLink() {}
void NetThread::_SendFile(const char*) {}
void NetThread::_TransferTimeout() {
  m_iState = 1;
  delete m_pSendData;
  m_pSendData = nullptr;
}
void NetThread::_CommandDocument() {}

int NetThread::DataSendToDM(std::string, int) { return 0; }
int NetThread::DataSendToHL7(std::string) { return 0; }
int NetThread::DataSendToUSB(std::string) { return 0; }
int NetThread::DataBackUp(char*) { return 0; }
