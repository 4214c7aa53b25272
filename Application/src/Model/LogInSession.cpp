/*
 * Defines the process-wide log-in state, which starts at level 0 with an empty operator ID.
 */
#include "LogInSession.h"

namespace widget {

int LogInSession::loginlevel = 0;
std::string LogInSession::cur_opr;
std::string LogInSession::cur_pas;

void LogInSession::get_current_opr(std::string& out) { out = cur_opr; }

bool LogInSession::demo_judge() { return cur_opr == "demo"; }

}  // namespace widget

std::string measure_start_time = "2020-09-16";
