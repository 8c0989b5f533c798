// Does nothing: what starting a C++ program costs, in time and memory.
int main() { return 0; }
