// Keeps the back end a real archive while its areas are still being filled in.
