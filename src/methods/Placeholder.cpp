// Keeps this subsystem's library non-empty until its first real source lands.
namespace tp::placeholder { [[maybe_unused]] static int methodsPlaceholder = 0; }
