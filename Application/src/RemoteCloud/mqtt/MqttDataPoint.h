// Data points on the cloud's topic "$dp": a one-byte type, then the layout the
// type names. Type 1 carries a JSON text with a 16-bit length; that is how every
// cloud report travels. The incremental builder writes one JSON object item by
// item into the packet, keeping its state in a 6-byte extent behind the PUBLISH
// variable header.
#pragma once

#include <cstdint>

#include "MqttBuffer.h"

// Types 1 to 5, 6 and 0x86, 7 and 0x87 (0x80: six UTC time bytes follow the
// type). time_stamp in seconds; 0 or less means now. The payload is always
// copied.
int Mqtt_PackDataPointByString(MqttBuffer* buf, uint16_t packet_id, int64_t time_stamp, int type, const char* data,
                               uint32_t size, int qos, int retain, int own);
// 0x02, a formatted JSON header {"ds_id","at","desc"} with a 16-bit length, then
// the data with a 32-bit length.
int Mqtt_PackDataPointByBinary(MqttBuffer* buf, uint16_t packet_id, const char* ds_id, const char* desc,
                               int64_t time_stamp, const void* data, uint32_t size, int qos, int retain, int own);

// The incremental builder. Start needs an empty buffer and packs the PUBLISH
// on "$dp" (save != 0) or "$crsp/" (save == 0). Time stamps in milliseconds.
int Mqtt_PackDataPointStart(MqttBuffer* buf, uint16_t packet_id, int qos, int retain, int save);
int Mqtt_AppendDPNull(MqttBuffer* buf, const char* name, int64_t time_stamp);
int Mqtt_AppendDPInt(MqttBuffer* buf, const char* name, int64_t time_stamp, int value);
int Mqtt_AppendDPDouble(MqttBuffer* buf, const char* name, int64_t time_stamp, double value);
int Mqtt_AppendDPString(MqttBuffer* buf, const char* name, int64_t time_stamp, const char* value);
int Mqtt_AppendDPStartSubobject(MqttBuffer* buf, const char* name);
int Mqtt_AppendDPFinishSubobject(MqttBuffer* buf);
int Mqtt_AppendDPStartObject(MqttBuffer* buf, const char* name, int64_t time_stamp);
int Mqtt_AppendDPFinishObject(MqttBuffer* buf);
int Mqtt_AppendDPSubvalueInt(MqttBuffer* buf, const char* name, int value);
int Mqtt_AppendDPSubvalueDouble(MqttBuffer* buf, const char* name, double value);
int Mqtt_AppendDPSubvalueString(MqttBuffer* buf, const char* name, const char* value);
int Mqtt_PackDataPointFinish(MqttBuffer* buf);
// The builder's mark when the buffer's first packet carries a valid state
// extent, else null.
const uint8_t* Mqtt_GetDataPointPktInfo(const MqttBuffer* buf);

// "%Y-%m-%d %H:%M:%S.mmm" in UTC into out (24 bytes or more); 23, or 0 when the
// time cannot be converted.
int Mqtt_FormatTime(int64_t milliseconds, char* out);
