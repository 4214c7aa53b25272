/*
 * Plays queued sounds through the OSS device nodes, one packet at a time. The Mx functions hand
 * requests to one manager kept in an atomic pointer; until MxSoundInit sets it they do nothing or
 * return failure. QueueSoundTask adds a task stamped with its request time, and ThreadTaskHandle,
 * on the worker thread, opens the device, writes packets until a pass yields none, then closes it.
 * The state field joins the two sides, since requests are refused while it is 2. The sound table
 * is kept by pointer, so it must be registered before the first play and stay alive afterwards.
 */
#include "CSoundManager.h"

#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostFile.h"

namespace YOZ {

namespace {
const char* const kDspPath = "/dev/dsp";
const char* const kMixerPath = "/dev/mixer";
const int kOpeningVolume = 0x5050;  // left 80, right 80

// A write may take only part of the data, so it is repeated for the rest. An error after some
// bytes returns the count written so far; -1 means that nothing went out.
int WriteAll(int fd, const char* data, int length) {
  int done = 0;
  while (done < length) {
    ssize_t n = ::write(fd, data + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<int>(n);
  }
  return done;
}

std::atomic<CSoundManager*> g_soundManager{nullptr};
}  // namespace

std::atomic<int> CSoundDevice::_m_iFdAudio{-1};
std::atomic<int> CSoundDevice::_m_iFdMixer{-1};
std::atomic<int> CSoundDevice::_m_iDSPSpeed{8000};
std::atomic<int> CSoundDevice::_m_iLastFormat{0};
std::atomic<int> CSoundDevice::_m_iLastChannels{0};
std::atomic<int> CSoundDevice::_m_iLastVolume{0};

CSoundDevice::CSoundDevice() { _m_iDSPSpeed = 8000; }

CSoundDevice::~CSoundDevice() { SoundClose(); }

// The driver may write the value it settled on back through the pointer, so callers pass a copy of
// what they asked for.
int CSoundDevice::_Ioctl(int fd, unsigned long request, int* value) {
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  // A FIFO or plain file standing in for the device: the setting is only kept.
  if (!S_ISCHR(st.st_mode)) return 0;
  return ::ioctl(fd, request, value);
}

// Both nodes must open; when the mixer fails, the audio node is closed again so that no half-open
// device remains. Volume and format are set before the packet of silence, the first data the
// device gets.
bool CSoundDevice::SoundOpen() {
  int audio = host::Open(kDspPath, O_WRONLY);
  if (audio < 0) return false;
  _m_iFdAudio = audio;
  int mixer = host::Open(kMixerPath, O_WRONLY);
  if (mixer < 0) {
    SoundClose();
    return false;
  }
  _m_iFdMixer = mixer;
  SetSoundVolume(0);
  SetSoundVolume(kOpeningVolume);
  SetSoundFormat(AFMT_S16_LE, 2, _m_iDSPSpeed);
  char silence[kPacket];
  memset(silence, 0, sizeof silence);
  PlaySoundData(silence, kPacket);
  return true;
}

void CSoundDevice::SoundClose() {
  int fd = _m_iFdAudio.load();
  if (fd >= 0 && ::close(fd) == 0) _m_iFdAudio = -1;
  fd = _m_iFdMixer.load();
  if (fd >= 0 && ::close(fd) == 0) _m_iFdMixer = -1;
}

int CSoundDevice::SetSoundVolume(int value) {
  int v = value;
  int rc = _Ioctl(_m_iFdMixer, SOUND_MIXER_WRITE_VOLUME, &v);
  if (rc == 0) _m_iLastVolume = value;
  return rc;
}

// The result tells which setting failed: -3 the rate, -1 the sample format, -2 the channels. The
// settings after a failed one are not tried, and the kept format and channels change only when all
// three pass.
int CSoundDevice::SetSoundFormat(int format, int channels, int rate) {
  int v = rate;
  if (_Ioctl(_m_iFdAudio, SNDCTL_DSP_SPEED, &v) != 0) return -3;
  v = format;
  if (_Ioctl(_m_iFdAudio, SNDCTL_DSP_SETFMT, &v) != 0) return -1;
  v = channels;
  if (_Ioctl(_m_iFdAudio, SNDCTL_DSP_CHANNELS, &v) != 0) return -2;
  _m_iLastFormat = format;
  _m_iLastChannels = channels;
  return 0;
}

// The rate is kept even when the device is closed, where the result is false because there is no
// descriptor to set. The next SoundOpen then applies it.
bool CSoundDevice::SetSoundDSPSpeed(int rate) {
  _m_iDSPSpeed = rate;
  return SetSoundFormat(AFMT_S16_LE, 2, rate) == 0;
}

int CSoundDevice::PlaySoundData(char* data, int length) {
  if (_m_iFdAudio < 0 || length <= 0) return -1;
  return WriteAll(_m_iFdAudio, data, length);
}

// A stereo 16-bit frame takes 4 bytes, the left sample first. Foreground bytes 1 2 3 4 and
// background bytes 5 6 7 8 give 1 2 5 6. Both buffers must hold length bytes.
int CSoundDevice::PlaySoundData(char* foreground, char* background, int length) {
  if (length <= 0) return -1;
  // Left channel: the foreground's left sample; right channel: the background's
  // left sample.
  std::vector<char> packet(static_cast<size_t>(length));
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    packet[i] = foreground[i];
    packet[i + 1] = foreground[i + 1];
    packet[i + 2] = background[i];
    packet[i + 3] = background[i + 1];
  }
  // Bytes short of a whole frame come from the foreground alone: with length 10, bytes 8 and 9.
  for (; i < length; ++i) packet[i] = foreground[i];
  return PlaySoundData(packet.data(), length);
}

int CSoundDevice::PlaySoundSync() {
  int v = 0;
  return _Ioctl(_m_iFdAudio, SNDCTL_DSP_SYNC, &v);
}

// Streams the file to a device that must be open already, in small pieces and on the caller's
// thread. -1 means only that the file could not be opened.
int CSoundDevice::PlaySoundFile(std::string path) {
  int fd = host::Open(path, O_RDONLY);
  if (fd < 0) return -1;
  SetSoundFormat(AFMT_S16_LE, 2, _m_iDSPSpeed);
  char buf[156];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (PlaySoundData(buf, static_cast<int>(n)) < 0) break;
  }
  ::close(fd);
  return 0;
}

CSoundManager::CSoundManager()
    : _m_pBackground(nullptr),
      _m_pDevice(new CSoundDevice),
      _m_iCount(-1),
      _m_iVolume(-1),
      _m_iState(0),
      _m_pTable(nullptr) {
  // Started last, because the thread may run ThreadTaskHandle at once and reads the fields set
  // above.
  StartThread();
}

CSoundManager::~CSoundManager() { delete _m_pDevice; }

// Refuses a table with more than one background entry, as there is a single background channel. A
// count of 0 is accepted and admits no play.
bool CSoundManager::SoundRegister(SSoundConfigFile* table, int count) {
  if (table == nullptr || count < 0) return false;
  int background = 0;
  for (int i = 0; i < count; ++i)
    if (table[i].priority == kBackgroundPriority) ++background;
  if (background > 1) return false;
  // The table first, then the count that admits plays against it.
  _m_iCount = -1;
  _m_pTable = table;
  _m_iCount = count;
  return true;
}

// The request time is taken here, so time spent waiting in the queue counts against the sound's
// duration. The list owns the task only once AddTask accepts it; a refused task is deleted here.
bool CSoundManager::QueueSoundTask(int id) {
  if (_m_iState == 2 || id < 0 || id >= _m_iCount) return false;
  SSoundConfigFile* table = _m_pTable.load();
  SSoundTask* task = new SSoundTask{id, table[id].priority, host::Clock::NowTimeval(), nullptr};
  if (!AddTask(task, task->priority)) {
    delete task;
    return false;
  }
  return true;
}

// Succeeds at once when idle or already stopped. While a sound plays it returns false and changes
// nothing, so the caller has to ask again after the playing ends.
bool CSoundManager::StopDevice() {
  int state = _m_iState;
  if (state == 2) return true;
  if (state == 0) {
    _m_iState = 2;
    return true;
  }
  return false;
}

void CSoundManager::RestartDevice() { _m_iState = 0; }

bool CSoundManager::SetSoundDSPSpeed(int hz) { return _m_pDevice->SetSoundDSPSpeed(hz); }

// The value is kept even when the mixer is closed; ThreadTaskHandle applies it after the next
// opening.
int CSoundManager::SetVolume(int value) {
  _m_iVolume = value;
  return _m_pDevice->SetSoundVolume(value);
}

// Returns the bytes read, 0 at the end of the file, and -1 when the time is up or the file cannot
// be opened. The caller ends the task on any result below 1.
int CSoundManager::_GetSoundpacket(SSoundTask* task, char* buffer) {
  SSoundConfigFile* table = _m_pTable.load();
  struct timeval now = host::Clock::NowTimeval();
  // The microsecond part may be negative and still adds up: a request at 10.900 s seen at 11.150 s
  // gives 1000 - 750 = 250 ms.
  long elapsed = (now.tv_sec - task->request.tv_sec) * 1000L + (now.tv_usec - task->request.tv_usec) / 1000L;
  if (elapsed > table[task->id].duration) return -1;
  if (task->stream == nullptr) {
    task->stream = host::Fopen(table[task->id].file, "rb");
    if (task->stream == nullptr) return -1;
  }
  return static_cast<int>(fread(buffer, 1, CSoundDevice::kPacket, task->stream));
}

void CSoundManager::_EndTask(SSoundTask* task) {
  if (task == nullptr) return;
  if (task->stream) fclose(task->stream);
  delete task;
}

// Tasks fetched before the wanted one are set aside and queued again with their own priority. The
// task itself is not freed; that is left to the caller.
void CSoundManager::_TakeTask(SSoundTask* task) {
  std::vector<SSoundTask*> ahead;
  for (;;) {
    SSoundTask* t = FetchTask();
    if (t == nullptr || t == task) break;
    ahead.push_back(t);
  }
  for (SSoundTask* t : ahead) AddTask(t, t->priority);
}

void CSoundManager::ThreadTaskHandle() {
  // The thread loop runs a pass on every wake-up; the device is opened only
  // when there is something to play.
  if (CheckTaskEmpty()) return;
  char foreground[CSoundDevice::kPacket];
  char background[CSoundDevice::kPacket];
  memset(foreground, 0, sizeof foreground);
  memset(background, 0, sizeof background);

  if (!_m_pDevice->SoundOpen()) {
    _EndTask(FetchTask());  // one request is dropped per failed opening
    return;
  }
  int volume = _m_iVolume;
  if (volume >= 0) _m_pDevice->SetSoundVolume(volume);
  // From here until the pass ends StopDevice returns false.
  _m_iState = 1;

  for (;;) {
    // This only looks at the head of the list. A foreground sound stays queued until its packets
    // run out, so one of higher priority can cut in between two packets, and the first then goes
    // on from its stream position if its duration still allows.
    SSoundTask* fg = FetchTaskTry();
    if (fg != nullptr && fg->priority == kBackgroundPriority) {
      _TakeTask(fg);
      _EndTask(_m_pBackground);  // a new background sound replaces the old one
      _m_pBackground = fg;
      fg = FetchTaskTry();
    }
    int bgLen = 0;
    if (_m_pBackground != nullptr) {
      bgLen = _GetSoundpacket(_m_pBackground, background);
      if (bgLen < 1) {
        _EndTask(_m_pBackground);
        _m_pBackground = nullptr;
        bgLen = 0;
      }
    }
    int fgLen = 0;
    if (fg != nullptr) {
      fgLen = _GetSoundpacket(fg, foreground);
      if (fgLen < 1) {
        _TakeTask(fg);
        _EndTask(fg);
        fgLen = 0;
      }
    }
    if (fgLen > 0) {
      if (bgLen > 0)
        _m_pDevice->PlaySoundData(foreground, background, std::max(fgLen, bgLen));
      else
        _m_pDevice->PlaySoundData(foreground, fgLen);
      continue;
    }
    // No foreground packet came this time, so the background sound plays alone, and the loop goes
    // round again to look for new requests.
    if (_m_pBackground != nullptr) {
      if (bgLen > 0) _m_pDevice->PlaySoundData(background, bgLen);
      continue;
    }
    break;
  }

  // Waits until the device has played what was written, so that closing does not cut off the end
  // of the last sound.
  _m_pDevice->PlaySoundSync();
  _m_pDevice->SoundClose();
  _m_iState = 0;
}

void MxSoundInit() { g_soundManager = CYozSingleton<CSoundManager>::Instance(); }

bool MxSoundRegister(SSoundConfigFile* table, int count) {
  CSoundManager* m = g_soundManager.load();
  return m != nullptr && m->SoundRegister(table, count);
}

namespace {
std::atomic<SoundRequestHook> g_requestHook{nullptr};
std::atomic<void*> g_requestHookData{nullptr};
void Watch(int id) {
  SoundRequestHook hook = g_requestHook.load();
  if (hook != nullptr) hook(id, g_requestHookData.load());
}
}  // namespace

// The data is stored before the hook, so a thread that sees the new hook also finds its data.
void MxSetSoundRequestHook(SoundRequestHook hook, void* data) {
  g_requestHookData.store(data);
  g_requestHook.store(hook);
}

bool MxSoundPlay(int id) {
  // The hook is told first, so it also sees requests that the manager refuses or that arrive when
  // there is no manager.
  Watch(id);
  CSoundManager* m = g_soundManager.load();
  return m != nullptr && m->QueueSoundTask(id);
}

bool MxSoundPresent() { return g_soundManager.load() != nullptr; }

bool MxStopSound() {
  Watch(-1);
  CSoundManager* m = g_soundManager.load();
  return m != nullptr && m->StopDevice();
}

void MxRestartSound() {
  Watch(-2);
  CSoundManager* m = g_soundManager.load();
  if (m != nullptr) m->RestartDevice();
}

bool MxSetSoundSpeed(int hz) {
  CSoundManager* m = g_soundManager.load();
  return m != nullptr && m->SetSoundDSPSpeed(hz);
}

int MxSetSoundVolume(int value) {
  CSoundManager* m = g_soundManager.load();
  return m != nullptr ? m->SetVolume(value) : -1;
}

}  // namespace YOZ
