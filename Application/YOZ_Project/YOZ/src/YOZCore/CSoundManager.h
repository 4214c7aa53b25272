// Sound: short WAV files streamed to the OSS device "/dev/dsp" in 2500-byte
// packets on a thread of their own, one background sound (priority 100) mixed
// with the foreground one. The program uses only the Mx functions; a sound is
// named by its index in the registered table.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/time.h>

#include "CYozThread.h"

namespace YOZ {

struct SSoundConfigFile {
  std::string file;  // logical path
  int priority;      // higher plays first; 100 = background channel
  int duration;      // longest play time in ms, counted from the request
};

struct SSoundTask {
  int id;
  int priority;
  struct timeval request;
  FILE* stream;  // null until the first packet
};

// The OSS device nodes. On a PC under a root prefix "/dev/dsp" is a FIFO or a
// plain file and "/dev/mixer" a plain file: the format and volume settings are
// then only kept (no ioctl reaches a non-device), and sound data is written as is.
class CSoundDevice {
 public:
  static const int kPacket = 2500;

  CSoundDevice();
  ~CSoundDevice();

  bool SoundOpen();
  void SoundClose();
  int SetSoundVolume(int value);
  int SetSoundFormat(int format, int channels, int rate);
  bool SetSoundDSPSpeed(int rate);
  int PlaySoundData(char* data, int length);
  int PlaySoundData(char* foreground, char* background, int length);
  int PlaySoundSync();
  int PlaySoundFile(std::string path);

  bool IsOpen() const { return _m_iFdAudio >= 0; }
  static int GetDSPSpeed() { return _m_iDSPSpeed; }
  // What the device last accepted (format, channels, rate, volume), also where
  // the node is no device and the values were only kept.
  static int LastFormat() { return _m_iLastFormat; }
  static int LastChannels() { return _m_iLastChannels; }
  static int LastVolume() { return _m_iLastVolume; }

 private:
  static int _Ioctl(int fd, unsigned long request, int* value);

  static std::atomic<int> _m_iFdAudio;
  static std::atomic<int> _m_iFdMixer;
  static std::atomic<int> _m_iDSPSpeed;
  static std::atomic<int> _m_iLastFormat;
  static std::atomic<int> _m_iLastChannels;
  static std::atomic<int> _m_iLastVolume;
};

class CSoundManager : public CYozManagerThread<SSoundTask*> {
 public:
  static const int kBackgroundPriority = 100;

  CSoundManager();
  ~CSoundManager() override;

  void ThreadTaskHandle() override;
  void SetupThread() override {}

  bool SoundRegister(SSoundConfigFile* table, int count);
  bool QueueSoundTask(int id);
  bool StopDevice();
  void RestartDevice();
  bool SetSoundDSPSpeed(int hz);
  int SetVolume(int value);
  // The volume last set (-1 none), kept also while the mixer is closed.
  int GetVolume() const { return _m_iVolume.load(); }
  int GetState() const { return _m_iState.load(); }

 private:
  int _GetSoundpacket(SSoundTask* task, char* buffer);
  void _EndTask(SSoundTask* task);
  // Takes exactly this task off the list, even when a sound of higher priority
  // was queued ahead of it since it was looked at.
  void _TakeTask(SSoundTask* task);

  SSoundTask* _m_pBackground;
  CSoundDevice* _m_pDevice;
  int _m_iCount;
  // -1 until a volume is set: the opening volume (0x5050) then stays, since the
  // kept 0 of a fresh manager would mute every sound.
  std::atomic<int> _m_iVolume;
  std::atomic<int> _m_iState;  // 0 idle, 1 playing, 2 stopped
  std::atomic<SSoundConfigFile*> _m_pTable;
};

void MxSoundInit();
bool MxSoundRegister(SSoundConfigFile* table, int count);
bool MxSoundPlay(int id);
bool MxStopSound();
void MxRestartSound();
bool MxSetSoundSpeed(int hz);
int MxSetSoundVolume(int value);

// True once the sound manager is up (a PC run without sound has none).
bool MxSoundPresent();

// Watches every play request (its sound id), every stop (id -1) and every
// restart (id -2) before it
// reaches the manager; the test suite records them with their times, as it
// answers message boxes. Null removes the hook.
using SoundRequestHook = void (*)(int id, void* data);
void MxSetSoundRequestHook(SoundRequestHook hook, void* data);

}  // namespace YOZ
