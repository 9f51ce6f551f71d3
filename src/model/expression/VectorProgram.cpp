/*
 * Collects the image operations of a statement as a list of nodes and computes them together, tile
 * by tile over several threads. After begin(), the node-making methods append to the list and
 * answer indices, and nodes from firstWaiting on have not run yet. run() picks the nodes whose
 * results matter, finds out who reads what, gives each image a place (a variable's array, a pooled
 * buffer or a tile register) and then lets the workers go through the tiles. whole() and
 * wholeImage() force such a run in the middle of a statement for operations that need complete
 * arrays.
 */
#include "model/expression/VectorProgram_p.h"

#include "model/numerics/ParallelWork.h"

#include <algorithm>
#include <new>

namespace tp::expr {

namespace {

// Elements per tile: a few live registers of a tile stay within the first-level cache.
constexpr std::size_t kTile = 2048;

}  // namespace

void VectorProgram::begin(ExpressionContext& context)
{
    // The buffers go back to the pool of the context they came from, so this must precede the
    // change of c and the clearing of the nodes. On the first call the list is empty and the unset
    // context is not touched.
    releaseBuffers();
    c = &context;
    nodes.clear();
    firstWaiting = 0;
}

void VectorProgram::releaseBuffers()
{
    for (Node& node : nodes)
        if (node.buffer)
            c->pool.release(std::move(node.buffer), node.count);
}

// An index stays valid until begin(), but a reference to a node does not, since the list may move
// when it grows. Inputs exist before the node that reads them, so ascending index order is a valid
// order of execution.
int VectorProgram::add(Node node)
{
    nodes.push_back(std::move(node));
    return int(nodes.size()) - 1;
}

int VectorProgram::load(ImageVariable& variable)
{
    return add({.kind = Kind::Load, .count = variable.count, .variable = &variable});
}

int VectorProgram::fill(float value, quint32 count)
{
    return add({.kind = Kind::Fill, .count = count, .number = value});
}

int VectorProgram::unary(vmath::Unary op, int a)
{
    return add({.kind = Kind::Unary, .count = count(a), .input = {a, -1}, .unaryOp = op});
}

int VectorProgram::binary(vmath::Binary op, int a, int b)
{
    return add({.kind = Kind::Binary, .count = count(a), .input = {a, b}, .binaryOp = op});
}

int VectorProgram::binary(vmath::Binary op, int a, float b)
{
    return add({.kind = Kind::BinaryNumber, .count = count(a), .input = {a, -1}, .binaryOp = op, .number = b});
}

// The image is stored as input[0] although it is the right operand; the kind NumberBinary is what
// keeps 1-x apart from x-1 when the node runs.
int VectorProgram::binary(vmath::Binary op, float a, int b)
{
    return add({.kind = Kind::NumberBinary, .count = count(b), .input = {b, -1}, .binaryOp = op, .number = a});
}

int VectorProgram::call(VectorForm form, int a, int b, const float numbers[4])
{
    Node node{.kind = Kind::Call, .count = count(a), .input = {a, b}, .form = form};
    std::copy_n(numbers, 4, node.numbers);
    return add(std::move(node));
}

// Earlier reads are protected before the store is added. Reads already taken by an operation need
// no copy: that operation comes before the store in the list, and each tile keeps this order.
void VectorProgram::store(ImageVariable& variable, int image)
{
    protectReadersOf(variable);
    add({.kind = Kind::Store, .count = variable.count, .input = {image, -1}, .variable = &variable});
}

void VectorProgram::store(ImageVariable& variable, float value)
{
    protectReadersOf(variable);
    add({.kind = Kind::Store, .count = variable.count, .number = value, .variable = &variable});
}

// A read of the variable that the parser still holds must keep the values it read: a waiting one
// copies when it runs, one that ran as the variable's own array copies now.
void VectorProgram::protectReadersOf(const ImageVariable& variable)
{
    for (int i = 0; i < int(nodes.size()); ++i) {
        Node& node = nodes[std::size_t(i)];
        if (!node.held || node.kind != Kind::Load || node.copy || node.variable != &variable)
            continue;
        if (waiting(i)) {
            node.copy = true;
            continue;
        }
        // This read has already run and points at the variable's own array, which the coming store
        // will overwrite, so its values are saved immediately.
        node.buffer = c->pool.acquire(node.count);
        if (!node.buffer)
            raiseError(*c, 10);
        std::copy_n(node.data, node.count, node.buffer.get());
        node.data = node.buffer.get();
        node.copy = true;
    }
}

void VectorProgram::hold(int image)
{
    nodes[std::size_t(image)].held = true;
}

void VectorProgram::release(int image)
{
    nodes[std::size_t(image)].held = false;
}

// The image must be held by the caller. A waiting image that nobody holds may get just a register,
// or not be computed at all, and then has no array to answer.
const float* VectorProgram::whole(int image)
{
    run();
    return nodes[std::size_t(image)].data;
}

// Adds an image that the caller fills itself through data; its contents are not set here. What
// waits runs first, so that firstWaiting can then step past the new node and treat it as already
// computed.
int VectorProgram::wholeImage(quint32 count, float*& data)
{
    run();
    Node node;
    node.count = count;
    node.buffer = c->pool.acquire(count);
    if (!node.buffer)
        raiseError(*c, 10);
    data = node.buffer.get();
    node.data = data;
    const int image = add(std::move(node));
    firstWaiting = int(nodes.size());
    return image;
}

void VectorProgram::run()
{
    const int end = int(nodes.size());
    if (firstWaiting >= end)
        return;
    orderWhatMustRun(end);
    const ImageUses uses = usesOfWaitingImages(end);
    placeImages(uses);
    const quint32 extent = assignRegisters(uses);
    runTiles(extent);
    // Register numbers mean something during this run alone. source() looks at reg before data, so
    // a number left behind would send a later run to the wrong values.
    for (int i : order)
        nodes[std::size_t(i)].reg = -1;
    firstWaiting = end;
}

// What must run: assignments, images the parser holds, and what they are made of.
void VectorProgram::orderWhatMustRun(int end)
{
    // Consumers have higher indices than their inputs, so one backward pass reaches everything a
    // needed node depends on. Inputs below firstWaiting have already run, and -1 for no input is
    // skipped by the same test.
    std::vector<char> needed(std::size_t(end - firstWaiting), 0);
    const auto isNeeded = [&](int i) -> char& { return needed[std::size_t(i - firstWaiting)]; };
    for (int i = end - 1; i >= firstWaiting; --i) {
        const Node& node = nodes[std::size_t(i)];
        if (node.held || node.kind == Kind::Store)
            isNeeded(i) = 1;
        if (isNeeded(i))
            for (int input : node.input)
                if (input >= firstWaiting)
                    isNeeded(input) = 1;
    }
    order.clear();
    for (int i = firstWaiting; i < end; ++i)
        if (isNeeded(i))
            order.push_back(i);
}

// Consumers, and the last operation that reads each variable through its own array.
VectorProgram::ImageUses VectorProgram::usesOfWaitingImages(int end) const
{
    ImageUses uses;
    uses.lastUse.assign(std::size_t(end), -1);
    uses.readers.assign(std::size_t(end), 0);
    for (int i : order) {
        const Node& node = nodes[std::size_t(i)];
        // A copying load reads the variable at its own turn. A plain load reads nothing itself, so
        // the read is booked below at the operation that consumes it.
        if (node.kind == Kind::Load && node.copy)
            uses.variableReads.emplace_back(node.variable, i);
        for (int k = 0; k < 2; ++k) {
            const int input = node.input[k];
            // For x*x both inputs are one node, which counts as a single reader.
            if (input < 0 || (k == 1 && input == node.input[0]))
                continue;
            uses.lastUse[std::size_t(input)] = i;
            ++uses.readers[std::size_t(input)];
            const Node& read = nodes[std::size_t(input)];
            if (read.kind == Kind::Load && !read.copy)
                uses.variableReads.emplace_back(read.variable, i);
        }
    }
    return uses;
}

int VectorProgram::ImageUses::lastReadOf(const ImageVariable* variable) const
{
    // With no reader the answer is -1, which lies below every index and so never prevents a direct
    // write.
    int last = -1;
    for (const auto& [v, at] : variableReads)
        if (v == variable)
            last = std::max(last, at);
    return last;
}

// Where each image goes: held ones whole, reads of variables in their own arrays, a value assigned
// to a variable straight into it when nothing reads the old values afterwards, the rest in
// registers (assignRegisters).
void VectorProgram::placeImages(const ImageUses& uses)
{
    for (int i : order) {
        Node& node = nodes[std::size_t(i)];
        if (node.kind == Kind::Load && !node.copy) {
            node.data = node.variable->data;
        } else if (node.kind == Kind::Store) {
            // Take z=z*2+1 with nodes 0 load, 1 multiply, 2 add, 3 store. The last read of z is at
            // node 1, not after node 2, so the addition writes directly into z. A read of z after
            // node 2 would see new values, and the sum then goes to a register and is copied by
            // the store.
            const int value = node.input[0];
            if (value >= firstWaiting) {
                Node& source = nodes[std::size_t(value)];
                const bool computed = source.kind != Kind::Load && source.kind != Kind::Store;
                if (computed && !source.held && uses.readers[std::size_t(value)] == 1 &&
                    uses.lastReadOf(node.variable) <= value)
                    source.direct = node.variable->data;
            }
        } else if (node.held) {
            // The parser may use a held image after this run, when the registers have been
            // overwritten, so it gets an array of its full count.
            node.buffer = c->pool.acquire(node.count);
            if (!node.buffer)
                raiseError(*c, 10);
            node.data = node.buffer.get();
        }
    }
}

// Gives each image that has no place yet a register, reusing one whose image has been read for the
// last time; answers the largest count of the operations that run.
quint32 VectorProgram::assignRegisters(const ImageUses& uses)
{
    std::vector<int> freeRegisters;
    registerCount = 0;
    quint32 extent = 0;
    for (int i : order) {
        Node& node = nodes[std::size_t(i)];
        extent = std::max(extent, node.count);
        // Inputs read here for the last time free their registers before the output takes one, so
        // an operation may write over its own input. In z=(x+1)*2+3 the first sum takes register
        // 0, the product reuses it and the last sum goes straight into z: one register. The search
        // keeps x*x from freeing the same register twice.
        for (int input : node.input)
            if (input >= 0 && nodes[std::size_t(input)].reg >= 0 && uses.lastUse[std::size_t(input)] == i &&
                std::find(freeRegisters.begin(), freeRegisters.end(), nodes[std::size_t(input)].reg) ==
                    freeRegisters.end())
                freeRegisters.push_back(nodes[std::size_t(input)].reg);
        if (node.kind == Kind::Store || node.data || node.direct)
            continue;
        if (freeRegisters.empty()) {
            node.reg = registerCount++;
        } else {
            node.reg = freeRegisters.back();
            freeRegisters.pop_back();
        }
    }
    return extent;
}

// Runs the ordered operations over the first extent elements, tile by tile over the cores, each
// worker with registers of its own.
void VectorProgram::runTiles(quint32 extent)
{
    const unsigned threads = parallelThreadCount();
    // The register memory stays with the context and grows when a run needs more. Two registers
    // and 8 threads take 2 x 2048 x 8 = 32768 floats.
    const std::size_t perWorker = std::size_t(registerCount) * kTile;
    if (c->tileRegisters.size() < perWorker * threads) {
        try {
            c->tileRegisters.resize(perWorker * threads);
        } catch (const std::bad_alloc&) {
            raiseError(*c, 10);
        }
    }
    float* registers = c->tileRegisters.data();
    // Rounded up, so the last tile may be short: 5000 elements make 3 tiles, the last from 4096 to
    // 5000. An extent of 0 makes none.
    const std::size_t tiles = (std::size_t(extent) + kTile - 1) / kTile;
    parallelFor(threads, tiles, 1, [&](std::size_t first, std::size_t last, unsigned worker) {
        for (std::size_t tile = first; tile < last; ++tile)
            runTile(tile * kTile, std::min(std::size_t(extent), (tile + 1) * kTile), registers + worker * perWorker);
    });
}

// The whole list runs on one tile before the next begins, so a register needs to hold just one
// tile of an image.
void VectorProgram::runTile(std::size_t from, std::size_t to, float* registers) const
{
    for (int i : order)
        runNode(nodes[std::size_t(i)], from, to, registers);
}

const float* VectorProgram::source(int image, std::size_t from, float* registers) const
{
    const Node& node = nodes[std::size_t(image)];
    // A register contains the current tile from its start, while a variable's array or a buffer
    // covers the whole image and needs the offset.
    if (node.reg >= 0)
        return registers + std::size_t(node.reg) * kTile;
    return (node.direct ? node.direct : node.data) + from;
}

void VectorProgram::runNode(const Node& node, std::size_t from, std::size_t to, float* registers) const
{
    // The extent is the largest count in the run, so a node with a smaller image stops at its own
    // end and skips the tiles beyond it.
    const std::size_t end = std::min<std::size_t>(to, node.count);
    if (end <= from)
        return;
    const std::size_t n = end - from;
    float* out = node.direct ? node.direct + from
                 : node.reg >= 0 ? registers + std::size_t(node.reg) * kTile
                                 : const_cast<float*>(node.data) + from;
    switch (node.kind) {
    case Kind::Load:
        // Without copy there is nothing to do: the readers go to the variable's own array through
        // source().
        if (node.copy)
            std::copy_n(node.variable->data + from, n, out);
        return;
    case Kind::Fill: std::fill_n(out, n, node.number); return;
    case Kind::Unary: vmath::apply(node.unaryOp, source(node.input[0], from, registers), out, n); return;
    case Kind::Binary:
        vmath::apply(node.binaryOp, source(node.input[0], from, registers), source(node.input[1], from, registers),
                     out, n);
        return;
    case Kind::BinaryNumber:
        vmath::apply(node.binaryOp, source(node.input[0], from, registers), node.number, out, n);
        return;
    case Kind::NumberBinary:
        vmath::apply(node.binaryOp, node.number, source(node.input[0], from, registers), out, n);
        return;
    case Kind::Call: {
        VectorCall call;
        call.out = out;
        call.a = source(node.input[0], from, registers);
        call.b = node.input[1] >= 0 ? source(node.input[1], from, registers) : nullptr;
        std::copy_n(node.numbers, 4, call.numbers);
        // n is the length of this tile, whereas width and height describe the whole image.
        call.n = quint32(n);
        call.width = c->vectwidth;
        call.height = c->vectheight;
        node.form(call);
        return;
    }
    case Kind::Store: {
        float* target = node.variable->data + from;
        if (node.input[0] < 0) {
            std::fill_n(target, n, node.number);
            return;
        }
        // The operation that made the value has already written it into the variable's array.
        if (nodes[std::size_t(node.input[0])].direct)
            return;
        const float* value = source(node.input[0], from, registers);
        // Assigning a variable to itself gives the same address on both sides, and nothing needs
        // to move.
        if (value != target)
            std::copy_n(value, n, target);
        return;
    }
    case Kind::Whole: return;
    }
}

}  // namespace tp::expr
