#pragma once
// The models of the serial response pads, as one table: what each answer to the model query names,
// which code each key of the model carries, the codes' labels and the bits of the common
// response-box mask they stand for. The product query's answers name the pad's family.

#include <array>
#include <cstdint>

namespace tp {

inline constexpr int kCedrusMaxKeys = 8;

struct CedrusModel {
    char answer;          // the answer to "_d3"
    const char* modelID;  // "RB-530", ...
    int modelNo;          // 530, ...
    int buttons;
    std::array<std::uint8_t, kCedrusMaxKeys> codeOfKey;  // index key - 1; 0: the key has no code
    std::array<const char*, kCedrusMaxKeys> labelOfCode;  // index code - 1; null: no such code
    std::array<int, kCedrusMaxKeys> maskOfCode;           // index code - 1
};

// The model of an answer to "_d3", or of a model number; null when no model has it.
const CedrusModel* cedrusModelForAnswer(char answer);
const CedrusModel* cedrusModelForNumber(long modelNo);
// "Unknown Model", the "modelID" of an unknown answer.
extern const char* const kUnknownCedrusModel;

// The family of an answer to "_d2": "Lumina", "VoiceKey", "RB response pad" or "Unknown".
const char* cedrusProductForAnswer(char answer);

// The code of a key (1-8) on a model, or 0 when the key has none (a key beyond the model's keys,
// an unknown model).
std::uint8_t CedrusResponseBox_FindButtonCode(int key, long modelNo);
// The label of a code on a model ("Top", "Key3", "TTL"), "Unknown" for an unknown model, null for a
// code the model does not have.
const char* CedrusResponseBox_ButtonLabel(int code, long modelNo);
// The bit of the common response-box mask for a code on a model ("Key 1" = 1 ... "Key 8" = 0x80,
// the LSC-400's TTL input 0x100); 0 for a code the model does not have.
int cedrusButtonMask(int code, long modelNo);

}  // namespace tp
