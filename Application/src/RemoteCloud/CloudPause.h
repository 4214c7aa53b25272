// The fixed pauses of the cloud link (modem settling, waiting for a service's
// reply). Tests shorten them by a scale; the instrument keeps the full length.
#pragma once

namespace cloud {

// Sleeps ms milliseconds times the scale (percent, 100 by default).
void Pause(int ms);
void SetPauseScale(int percent);
int PauseScale();

}  // namespace cloud
