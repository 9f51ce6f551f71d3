/*
 * Answers lookups about the serial response pads from one constant table. A model is found by its
 * query answer or its number; a key number then leads to the model's code, and that code to a
 * label and a mask bit. Nothing here changes at run time, and the returned pointers refer to
 * static data that callers must not free.
 */
#include "devices/pads/CedrusModels_p.h"

namespace tp {

namespace {

constexpr std::array<const char*, kCedrusMaxKeys> kKeyLabels{"Key1", "Key2", "Key3", "Key4",
                                                             "Key5", "Key6", "Key7", "Key8"};
constexpr std::array<int, kCedrusMaxKeys> kKeyBits{0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80};

// The RB-530's five keys sit in a cross: its codes name their places, and its mask reads them as the
// buttons of the common vocabulary (Top 0x8, Bottom 0x10, Left 0x1, Right 0x2, Middle 0x4).
constexpr std::array<CedrusModel, 5> kModels{{
    {'1', "RB-530", 530, 5, {0, 1, 0, 3, 5, 4, 2, 0}, {"Top", "Bottom", "Left", "Right", "Middle"},
     {0x8, 0x10, 0x1, 0x2, 0x4}},
    {'2', "RB-730", 730, 7, {1, 2, 3, 4, 5, 6, 7, 0}, {"Key1", "Key2", "Key3", "Key4", "Key5", "Key6", "Key7"},
     kKeyBits},
    {'3', "RB-830", 830, 8, {1, 2, 3, 4, 5, 6, 7, 8}, kKeyLabels, kKeyBits},
    {'4', "RB-834", 834, 8, {1, 2, 3, 4, 5, 6, 7, 8}, kKeyLabels, kKeyBits},
    {'E', "LSC-400", 400, 6, {1, 2, 3, 4, 5, 6, 0, 0}, {"Key1", "Key2", "Key3", "Key4", "Key5", "TTL"},
     {0x1, 0x2, 0x4, 0x8, 0x10, 0x100}},
}};

struct Product {
    char answer;
    const char* productID;
};

// Answers missing from this table fall through to "Unknown" in cedrusProductForAnswer.
constexpr std::array<Product, 3> kProducts{{{'0', "Lumina"}, {'1', "VoiceKey"}, {'2', "RB response pad"}}};

bool hasCode(const CedrusModel& model, int code)
{
    // The range test comes first because code - 1 is used as an index, and it also turns away 0,
    // the mark for a key without a code. Models with fewer labels have null in the remaining
    // places.
    return code >= 1 && code <= kCedrusMaxKeys && model.labelOfCode[std::size_t(code - 1)] != nullptr;
}

}  // namespace

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to its source file.
const char* const kUnknownCedrusModel = "Unknown Model";

const CedrusModel* cedrusModelForAnswer(char answer)
{
    for (const CedrusModel& model : kModels)
        if (model.answer == answer)
            return &model;
    return nullptr;
}

const CedrusModel* cedrusModelForNumber(long modelNo)
{
    for (const CedrusModel& model : kModels)
        if (model.modelNo == modelNo)
            return &model;
    return nullptr;
}

const char* cedrusProductForAnswer(char answer)
{
    for (const Product& product : kProducts)
        if (product.answer == answer)
            return product.productID;
    return "Unknown";
}

std::uint8_t CedrusResponseBox_FindButtonCode(int key, long modelNo)
{
    const CedrusModel* model = cedrusModelForNumber(modelNo);
    if (!model || key < 1 || key > kCedrusMaxKeys)
        return 0;
    // On the RB-530, key 4 gives code 3, which is labelled "Left" and has mask 0x1, while key 1
    // gives 0.
    return model->codeOfKey[std::size_t(key - 1)];
}

const char* CedrusResponseBox_ButtonLabel(int code, long modelNo)
{
    const CedrusModel* model = cedrusModelForNumber(modelNo);
    if (!model)
        return "Unknown";
    return hasCode(*model, code) ? model->labelOfCode[std::size_t(code - 1)] : nullptr;
}

int cedrusButtonMask(int code, long modelNo)
{
    const CedrusModel* model = cedrusModelForNumber(modelNo);
    return model && hasCode(*model, code) ? model->maskOfCode[std::size_t(code - 1)] : 0;
}

}  // namespace tp
