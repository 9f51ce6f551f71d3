// Ends the X headers' macros whose names clash with Qt's and this program's names (QEvent::None,
// InputOutput, GenericEvent, InputBits::AnyKey, ...). A file that includes the X headers includes
// this at its very end, so the files compiled after it in the same translation unit see the names
// as declared. No include guard: each inclusion ends the macros again.

#undef Above
#undef Always
#undef AnyButton
#undef AnyKey
#undef Below
#undef Bool
#undef Complex
#undef CurrentTime
#undef CursorShape
#undef Expose
#undef False
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef GenericEvent
#undef GrayScale
#undef InputOutput
#undef KeyPress
#undef KeyRelease
#undef None
#undef Status
#undef Success
#undef True
#undef Unsorted
