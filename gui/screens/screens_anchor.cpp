// Keeps the screens a real archive while they are still being filled in.
