// A progress bar that advances on its own timer: a moving striped block
// (default) or, after Set_drawmode, a striped bar filled from the left that
// stops itself just before the end.
#pragma once

#include <FL/Fl_Progress.H>

class QuvoProgress : public Fl_Progress {
 public:
  QuvoProgress(int x, int y, int w, int h, const char* label = nullptr);
  ~QuvoProgress() override;

  void Set_drawmode(float value);
  void Set_Velocity(float velocity);
  float Get_Velocity() const;
  bool Get_drawmode() const { return _drawmode; }

  void Start_Roll();
  void Stop_Roll();
  static void Stop_Roll_All();
  static void Progress_Timer_Callback(void* bar);

  void draw() override;

 private:
  float _velocity = 10.0f;
  bool _drawmode = false;
};
