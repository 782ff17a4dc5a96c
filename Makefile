# The two commands a new user needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# make install puts Tavuno into the current account; sudo make install PREFIX=/usr for everyone.
PREFIX ?= $(HOME)/.local

.PHONY: run program test build bench sanitize installables deb install uninstall format clean

run: program
	@cd "$(BUILD_DIR)" && ./tavuno

# The program and its starter library only: no test or benchmark is compiled.
program:
	@scripts/install-deps run
	@scripts/configure-build "$(BUILD_DIR)"
	@cmake --build "$(BUILD_DIR)" -j $(JOBS) --target tavuno starter_library

test: build
	@cd "$(BUILD_DIR)" && ctest --output-on-failure -j $(JOBS)

# Everything: the program, the tests and the benchmarks.
build:
	@scripts/install-deps test
	@scripts/configure-build "$(BUILD_DIR)" -DTAVUNO_BUILD_TESTS=ON
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

bench: build
	@scripts/run-benchmarks "$(BUILD_DIR)"

# Everything again with AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own, and the whole suite run there.
SANITIZE_DIR ?= build-sanitize
sanitize:
	@scripts/install-deps test
	@scripts/sanitize "$(SANITIZE_DIR)" $(JOBS)

# The files that installing and packaging take from the build.
installables:
	@scripts/install-deps package
	@scripts/configure-build "$(BUILD_DIR)"
	@cmake --build "$(BUILD_DIR)" -j $(JOBS) --target tavuno packaging_files

deb: installables
	@cd "$(BUILD_DIR)" && output=$$(cpack -G DEB 2>&1) || { echo "$$output" >&2; exit 1; }
	@ls "$(BUILD_DIR)"/tavuno_*.deb

install: installables
	@cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)" --strip
	@scripts/refresh-icon-cache "$(PREFIX)"

uninstall:
	@scripts/uninstall "$(BUILD_DIR)" "$(PREFIX)"
	@scripts/refresh-icon-cache "$(PREFIX)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf "$(BUILD_DIR)"
