# For tools that build engines with make, as OpenBench does ("make EXE=NAME"):
# talvo-uci as the release preset builds it (trained on the bench where the
# compiler is GCC 11 or later), through CMake, copied to $(EXE). Warnings do
# not stop it, so that a newer compiler's new warnings cannot break a tester.
EXE ?= talvo-uci
BUILD ?= build-make

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVO_TESTS=OFF -DTALVO_PGO=ON
	cmake --build $(BUILD) -j4 --target talvo-uci
	cp $(BUILD)/engine/talvo-uci $(EXE)

.PHONY: all
