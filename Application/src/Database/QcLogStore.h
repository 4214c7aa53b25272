// The four QC stores and the two logs answer the base's export calls in one
// way, each for its own table, through the qc_log helpers: this base holds
// those answers and the store's self pointer. Each store keeps its own
// constructor, print report, screen callbacks, insert and print.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "QcLogStores.h"

namespace database {

template <class Store, qc_log::Kind kKind>
class QcLogStore : public DataAbstract {
 public:
  // The XML report of the stored record with that accession: 0 (also when
  // there is none), -1 when several records have it or a log's template
  // cannot be read.
  int export_insert_data(std::string accession) override {
    YOZ::CSqlite3Table rows;
    if (!qc_log::SelectRecord(kKind, accession, &rows)) return -1;
    return export_item(rows, rows.GetRowCount()) == -1 ? -1 : 0;
  }
  // One report file for each of rows 0..rowCount-1 of the query result: 0,
  // or -1 when a log's template cannot be read (earlier files stay).
  int export_item(YOZ::CSqlite3Table table, int rowCount) { return qc_log::WriteReports(kKind, table, rowCount); }
  // Packs report files into a gzip-compressed tar archive and delivers it:
  // mode 0 the data manager (a log sends nothing and keeps its archives), 1
  // the USB disk, 2 its backup folder (a log: "ALL" only). key is a decimal
  // accession or "ALL"; any other key gives -1 and runs nothing.
  int data_export(std::string key, int mode) override { return qc_log::Export(kKind, key, mode); }

  static Store* self;
};

template <class Store, qc_log::Kind kKind>
Store* QcLogStore<Store, kKind>::self = nullptr;

}  // namespace database
