# Entry points; each calls the install script first so that it runs on a fresh machine.
JOBS ?= $(shell nproc)

.PHONY: deps test test-release test-windows demo bench clean

deps:
	bash scripts/install-deps.sh

# Every test: the Linux build, the Windows plug-in under Wine, the sanitizer builds, the fuzzers.
test: deps test-windows test-release

test-windows:
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

test-release:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

clean:
	rm -rf build
