#include "platform/engine/Log.h"

int main(int argc, char** argv) {
    kw::Log::Message("app", "Kernelworks");
    return 0;
}
