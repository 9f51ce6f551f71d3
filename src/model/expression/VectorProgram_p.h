#pragma once
// The images of one per-pixel statement, as a small program run tile by tile over all cores.
//
// The parser hands every image operation to the program instead of computing it at once: the
// operations wait, in the order the parser met them, until a function that needs whole images (a
// transform, a shift, noise, a normalisation, a reduction) or the end of the statement runs them.
// They then run over tiles of a few thousand elements, so that the temporaries of an operation
// chain stay in cache, and the tiles spread over the cores. Every waiting operation touches only
// the elements of its tile, so the results are those of the operations run one after the other
// over whole images, whatever the tiles or threads; a variable read before an assignment to it in
// the same statement keeps the value it had when read.
//
// Images the parser still holds when the operations run are kept whole (or, for variables read
// unchanged, are the variable's own array); the others live in per-thread tile registers only.
// Private to the per-pixel evaluator.

#include "model/expression/ExpressionContext.h"
#include "model/numerics/VectorMaths_p.h"

#include <utility>
#include <vector>

namespace tp::expr {

class VectorProgram {
public:
    VectorProgram() = default;
    VectorProgram(const VectorProgram&) = delete;
    VectorProgram& operator=(const VectorProgram&) = delete;

    // Forgets the operations of the last statement; the images of an evaluation of width x height.
    void begin(ExpressionContext& context);

    // Operations; each answers its image's index. Operands are indices answered before, handed over
    // by the parser (see hold and release).
    int load(ImageVariable& variable);
    int fill(float value, quint32 count);
    int unary(vmath::Unary op, int a);
    int binary(vmath::Binary op, int a, int b);
    int binary(vmath::Binary op, int a, float b);
    int binary(vmath::Binary op, float a, int b);
    // A function of Reach::Pixel through one of its vector forms.
    int call(VectorForm form, int a, int b, const float numbers[4]);
    // Copies an image, or fills with a number, into an image variable of the same count.
    void store(ImageVariable& variable, int image);
    void store(ImageVariable& variable, float value);

    // The parser holds an image while it may still use it: held images are kept when the waiting
    // operations run.
    void hold(int image);
    void release(int image);
    quint32 count(int image) const { return nodes[std::size_t(image)].count; }

    // Runs what waits, and answers the whole array of an image the parser holds (valid until the
    // statement ends).
    const float* whole(int image);
    // A new whole image of count elements for a function to fill; held by the caller.
    int wholeImage(quint32 count, float*& data);

    // Runs what waits. At the end of a statement, after an error too: assignments made so far take
    // effect.
    void run();

private:
    enum class Kind : unsigned char { Load, Fill, Unary, Binary, BinaryNumber, NumberBinary, Call, Store, Whole };
    struct Node {
        Kind kind = Kind::Whole;
        quint32 count = 0;
        int input[2] = {-1, -1};
        vmath::Unary unaryOp = vmath::Unary::Negate;
        vmath::Binary binaryOp = vmath::Binary::Add;
        float number = 0.0f;
        VectorForm form = nullptr;
        float numbers[4] = {};
        ImageVariable* variable = nullptr;
        bool copy = false;  // a load that must copy: its variable is assigned while it is held
        bool held = false;
        // Where the image is once run: a whole array (owned buffer or a variable's own), else a register.
        const float* data = nullptr;
        std::unique_ptr<float[]> buffer{};
        int reg = -1;
        float* direct = nullptr;  // a value written straight into the variable its store assigns
    };

    // How the waiting images are read: by which operation last, by how many, and where variables
    // are read through their own arrays.
    struct ImageUses {
        std::vector<int> lastUse;
        std::vector<int> readers;
        std::vector<std::pair<const ImageVariable*, int>> variableReads;

        // The last operation that reads the variable's own array; -1 for none.
        int lastReadOf(const ImageVariable* variable) const;
    };

    int add(Node node);
    bool waiting(int image) const { return image >= firstWaiting; }
    void protectReadersOf(const ImageVariable& variable);
    void releaseBuffers();
    // The steps of run, in order.
    void orderWhatMustRun(int end);
    ImageUses usesOfWaitingImages(int end) const;
    void placeImages(const ImageUses& uses);
    quint32 assignRegisters(const ImageUses& uses);
    void runTiles(quint32 extent);
    void runTile(std::size_t from, std::size_t to, float* registers) const;
    void runNode(const Node& node, std::size_t from, std::size_t to, float* registers) const;
    const float* source(int image, std::size_t from, float* registers) const;

    ExpressionContext* c = nullptr;
    std::vector<Node> nodes;
    std::vector<int> order;  // the waiting operations that must run, in order
    int firstWaiting = 0;
    int registerCount = 0;
};

}  // namespace tp::expr
