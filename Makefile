# Thin wrapper over CMake.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test demo install deb fuzz valgrind bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Standard input from /dev/null: the programs the tests start see no one at
# the keyboard and never wait for a key (the terminal test makes its own).
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) </dev/null

demo: build
	sh examples/demo.sh $(BUILD)

# libFuzzer targets (clang), each run for FUZZ_SECONDS seconds.
FUZZ_SECONDS ?= 60
fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

# The end-to-end tests with every program run under valgrind's memcheck.
valgrind:
	bash tests/valgrind.sh

# Speed and memory against cp and wpd2text on generated 1, 10 and 100 MB documents.
bench:
	bash bench/run.sh

# The programs are installed stripped: the build keeps its debug information.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package of both programs and both manual pages, left in this
# folder: apt install ./wp2qlx_*.deb installs it, dpkg -r wp2qlx removes it.
deb: build
	rm -f $(BUILD)/wp2qlx_*.deb
	cd $(BUILD) && cpack -G DEB >/dev/null
	cp $(BUILD)/wp2qlx_*.deb .

clean:
	rm -rf $(BUILD)
