#pragma once
// The writer's place among the allocation descriptors of one node (ECMA-167 4/14.14): the
// entry's own descriptor area is window 0, the k-th continuation block the node holds
// (4/14.5) is window k. The data stream keeps one on the descriptor that holds its position
// and walks it from there, so that sequential work costs what it passes, not a rescan of
// every descriptor before it.
//
// The window bounds are a snapshot: after the node adds or drops descriptors, LoadCursorWindow
// takes the new L_AD. A cursor is a plain value; a copy walks on its own.
#include <cstddef>
#include <cstdint>

namespace fs::udf {

class CFileNode;

class CAllocationCursor {
public:
    struct Extent {
        std::int32_t partition;
        std::uint64_t block;
    };

    explicit CAllocationCursor(const CFileNode* node) : node_(node) {}

    // 8, 16, 20 for short, long and extended descriptors; 0 for anything else.
    static std::uint32_t AdSize(std::uint32_t type);

    // Size and kind from the entry, at the start of window 0.
    void InitCursor();
    // Bounds of the current window from the node as it stands now.
    void LoadCursorWindow();
    // False when the node has no descriptor at all.
    bool CursorToFirst();
    // The last descriptor of the last window, stepping back over empty and continuation
    // descriptors; false when none is left (the cursor then stands at window 0's start).
    bool CursorToLastUsed();
    // One descriptor back, into the previous window's last one at a window's start; false,
    // and the cursor unchanged, in front of window 0.
    bool CursorStepBack();
    // On to the next descriptor that holds data: over a continuation descriptor, and at a
    // window's end, into the next window. False, and the cursor unchanged, at the end of the
    // list (the next one is empty, or there is none).
    bool CursorStepForward();

    // Whether the cursor stands on a whole descriptor of its window.
    bool Inside() const;
    // Partition and block of the current descriptor; an empty short descriptor is partition
    // 0, block 0, whatever the node's partition. Outside the window: 0 and 0.
    Extent CurrentExtent() const;
    // The low 30 bits of the length word; 0 outside the window and for embedded data.
    std::uint64_t CurrentLength() const;
    bool CurrentIsEmpty() const;
    // Extent type 3: the list goes on in the next window.
    bool CurrentIsContinuation() const;
    // Keeps the extent type; nothing for embedded data.
    void SetCurrentLength(std::uint64_t length);

    std::uint8_t* Current() const { return current_; }
    std::size_t Window() const { return window_; }
    std::uint32_t DescriptorSize() const { return size_; }
    // The entry's allocation type when InitCursor last read it.
    std::uint32_t Kind() const { return kind_; }
    // Where the current window keeps its L_AD.
    std::uint8_t* LengthField() const;

private:
    // Start of the window's last whole descriptor, or its begin when it has none.
    std::uint8_t* lastOfWindow() const;
    std::size_t windowCount() const;

    const CFileNode* node_;
    std::size_t window_ = 0;
    std::uint8_t* current_ = nullptr;
    std::uint8_t* begin_ = nullptr;
    std::uint8_t* end_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t kind_ = 0;
};

} // namespace fs::udf
