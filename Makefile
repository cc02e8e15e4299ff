# For tools that build engines with make, as OpenBench does ("make EXE=NAME"):
# a release build of talvo-uci through CMake, copied to $(EXE).
EXE ?= talvo-uci
BUILD ?= build-make

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVO_TESTS=OFF
	cmake --build $(BUILD) -j4 --target talvo-uci
	cp $(BUILD)/engine/talvo-uci $(EXE)

.PHONY: all
