// The body of each layer's link check (cmake/layers.cmake): the layer's whole library is linked with the
// layers below it and nothing else, so a symbol that only a higher layer defines fails the link.
int main() { return 0; }
