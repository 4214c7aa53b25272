// Record-store cases: each runs in a child process (the data documents are
// process-wide singletons) on a fresh root with a real database file.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "HostFile.h"
#include "InChild.h"
#include "TempRoot.h"

namespace store_test {

// One table definition of a TempData fixture, with its staged values.
struct Def {
  std::string table;
  std::vector<std::string> heads, names, suffixes;
  std::map<std::string, std::string> staged;  // key after "T|" -> value
};

inline std::string Opts(const std::string& key, const std::vector<std::string>& items) {
  std::string x = "<" + key + ">";
  for (size_t i = 0; i < items.size(); ++i)
    x += "<Opt" + std::to_string(i) + ">" + items[i] + "</Opt" + std::to_string(i) + ">";
  return x + "</" + key + ">";
}

// Nested elements for the "a|b" = v pairs, one element per path step.
inline std::string Elements(const std::map<std::string, std::string>& staged) {
  std::map<std::string, std::map<std::string, std::string>> nested;
  std::string x;
  for (const auto& kv : staged) {
    const size_t bar = kv.first.find('|');
    if (bar == std::string::npos) {
      x += "<" + kv.first + ">" + kv.second + "</" + kv.first + ">";
    } else {
      nested[kv.first.substr(0, bar)][kv.first.substr(bar + 1)] = kv.second;
    }
  }
  for (const auto& kv : nested) x += "<" + kv.first + ">" + Elements(kv.second) + "</" + kv.first + ">";
  return x;
}

inline std::string TempDataXml(const std::vector<Def>& defs) {
  std::string x = "<?xml version=\"1.0\" ?>\n<TempData><Version>1</Version>";
  for (const Def& d : defs) {
    x += "<" + d.table + ">" + Opts("tablehead", d.heads) + Opts("tablename", d.names) +
         Opts("tableparas", d.suffixes);
    x += Elements(d.staged);
    x += "</" + d.table + ">";
  }
  return x + "</TempData>\n";
}

inline void OpenDb() {
  host::MkdirP("/home/quvo/data");
  ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
}

inline std::vector<std::string> Columns(const std::string& table) {
  std::vector<std::string> out;
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT name FROM pragma_table_info('" + table + "')").c_str());
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    out.push_back(t.GetStringValue(0));
  }
  return out;
}

inline int Count(const std::string& table) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT COUNT(*) FROM " + table).c_str());
  if (t.GetRowCount() < 1) return -1;
  t.GoRow(0);
  return t.GetIntValue(0);
}

// Rows of one column, in rowid order.
inline std::vector<std::string> Column(const std::string& table, const std::string& column) {
  std::vector<std::string> out;
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT " + column + " FROM " + table + " ORDER BY rowid").c_str());
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    out.push_back(t.GetStringValue(0));
  }
  return out;
}

// Inserts rows by position inside one transaction; each row as its texts.
inline void Seed(const std::string& table, const std::vector<std::vector<std::string>>& rows) {
  objDB.ExecSQL("BEGIN");
  for (const auto& row : rows) {
    std::string sql = "INSERT INTO " + table + " VALUES (";
    for (size_t i = 0; i < row.size(); ++i) sql += (i ? ",?" : "?") + std::to_string(i + 1);
    ASSERT_EQ(objDB.ExecSQL((sql + ")").c_str(), row), 0) << table;
  }
  objDB.ExecSQL("COMMIT");
}

// "2025-01-01 hh:mm:ss" for second i of the day, so text order is row order.
inline std::string SecondOfDay(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2025-01-01 %02d:%02d:%02d", i / 3600, (i / 60) % 60, i % 60);
  return buf;
}

// Standard output of a program run with argv (no shell); its exit status in
// *status when given.
inline std::string RunOutput(const std::vector<std::string>& argv, int* status = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return std::string();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(got));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// The member names of a gzip-compressed tar archive (host path), sorted.
inline std::vector<std::string> TarMembers(const std::string& hostPath) {
  std::vector<std::string> names;
  std::istringstream in(RunOutput({"tar", "-tzf", hostPath}));
  for (std::string line; std::getline(in, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

// xmllint's answer to an XPath expression on a file (host path): use string()
// or count() forms. "<unreadable>" when xmllint refused the file.
inline std::string XPath(const std::string& hostPath, const std::string& expr) {
  int status = 0;
  std::string out = RunOutput({"xmllint", "--xpath", expr, hostPath}, &status);
  if (status != 0) return "<unreadable>";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace store_test
