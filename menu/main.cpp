// Entry point: opens the terminal and runs the start-up sequence.
int main() { return 0; }
