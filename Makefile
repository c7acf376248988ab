# Entry points; each calls the install script first so that it runs on a fresh machine.
JOBS ?= $(shell nproc)

.PHONY: deps test-deps package-deps package release test test-release test-windows test-asan test-tsan test-fuzz coverage demo bench bench-frei0r bench-melt bench-web bench-obs library-graph readme-picture clean

deps:
	bash scripts/install-deps.sh

# What building needs and what only the tests run (the editors, a virtual X server).
test-deps:
	bash scripts/install-deps.sh --tests

# Every test: the Linux build, the Windows plug-in under Wine, the sanitizer builds, the fuzzers.
test: test-deps test-windows test-release test-asan test-tsan test-fuzz

# Tesselon.aex and its Wine driver cross-built, then the checks of the release build labelled
# windows that read them: the PE check of the .aex (against the release build's property list
# bytes), and the driver under Wine on Tesselon.aex against the same driver on Tesselon.so.
WINDOWS_CHECK_TARGETS = Tesselon tesselon-plugin-digest tesselon_pipl
test-windows:
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target $(WINDOWS_CHECK_TARGETS)
	ctest --preset release -j $(JOBS) -L windows

test-release:
	cmake --preset release -DTESSELON_REQUIRE_ALL=ON
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

# Every test under AddressSanitizer with UndefinedBehaviorSanitizer.
test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The threaded tests under ThreadSanitizer: those labelled tsan (concurrent renders, the headless
# host's split pixel iteration, the plug-in's threaded renders, frei0r instances in threads). Only
# what they need is built.
TSAN_TARGETS = Tesselon tesselon_concurrency_tests tesselon_headless_host_callback_tests tesselon_pixel_services_tests \
               tesselon_plugin_tests tesselon_frei0r_thread_tests tesselon_obs_behind_tests
test-tsan:
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS) --target $(TSAN_TARGETS)
	ctest --preset tsan -j $(JOBS) -L tsan

# Bounded libFuzzer runs (clang), FUZZ_SECONDS per target from the committed seed corpora.
FUZZ_SECONDS ?= 25
test-fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_JOBS=$(JOBS) bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

# Line and branch coverage of the release tests in an unoptimised gcc --coverage build, reported
# per folder by Debian's gcovr: the table in build/coverage/summary.txt, every file's annotated
# lines in build/coverage/html/index.html. Branches that only exceptions take, and those the
# compiler proves unreachable, are not counted. The coverage test preset leaves out the windows
# checks and the 8K frame through ffmpeg (its threads all count into the same counters, atomically
# so that the counts stay exact, which takes many minutes; smaller frames run the same code).
# Not part of make test.
COVERAGE_FOLDERS = engine plugin headless_host host_pixel_services image_io renderer tools frei0r
GCOVR = gcovr -r . -j $(JOBS) --exclude-throw-branches --exclude-unreachable-branches
coverage: deps
	cmake --preset coverage
	cmake --build --preset coverage -j $(JOBS)
	find build/coverage -name '*.gcda' -delete
	ctest --preset coverage -j $(JOBS)
	@# gcovr deletes the path given to -o after probing it: only files of the build go there, never a
	@# device such as /dev/null.
	@set -e; \
	folders=$$(for f in $(COVERAGE_FOLDERS); do if [ -d $$f ]; then echo $$f; fi; done); \
	$(GCOVR) $$(for f in $$folders; do echo --filter $$f/; done) --json build/coverage/coverage.json build/coverage; \
	mkdir -p build/coverage/html; \
	$(GCOVR) -a build/coverage/coverage.json --html-details build/coverage/html/index.html \
	         --html-title "Tesselon test coverage"; \
	{ printf '%-16s %-22s %s\n' folder lines branches; \
	  for f in $$folders; do \
	    $(GCOVR) -a build/coverage/coverage.json --filter $$f/ --print-summary \
	             -o build/coverage/report-$$(echo $$f | tr / -).txt | \
	      awk -v folder=$$f/ '{sub(/[(]/, "", $$3); sub(/[)]/, "", $$6); figure = $$2 " (" $$3 "/" $$6 ")"} \
	        /^lines:/ {lines = figure} /^branches:/ {branches = figure} \
	        END {printf "%-16s %-22s %s\n", folder, lines, branches}'; \
	  done; } | tee build/coverage/summary.txt
	@echo "HTML report: build/coverage/html/index.html"

# The built-in test pattern through the plug-in with a few settings, a contact sheet of them,
# and a sample picture through the plug-in and through the frei0r filter in ffmpeg, in out/demo/;
# and the page in the browser, built in build/release/web-module/page.
demo: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tesselon-render tesselon-contact-sheet tesselon_frei0r tesselon_web_modules
	bash scripts/demo.sh build/release
	@echo "The page in the browser: open build/release/web-module/page/index.html, or serve it with"
	@echo "  python3 -m http.server --bind 127.0.0.1 --directory build/release/web-module/page 8000"
	@echo "and open http://127.0.0.1:8000/ (docs/web.md)"

# The README's picture, docs/demo-contact-sheet.jpg: the demo's contact sheet as a JPEG. make demo
# writes only into build/ and out/; this is the command that rewrites the tracked picture.
readme-picture: demo
	cp out/demo/demo-contact-sheet.jpg docs/demo-contact-sheet.jpg

# The benchmarks beside OpenCV (a few minutes), ending with the ratio table; the raw runs go
# to build/release/bench/results.json.
bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tesselon-bench
	build/release/bench/tesselon-bench --benchmark_out=build/release/bench/results.json --benchmark_out_format=json

# The frei0r filter in the real ffmpeg against ffmpeg's rotate filter, side by side (about a minute).
bench-frei0r: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tesselon_frei0r
	python3 scripts/frei0r_speed.py build/release

# melt with the frei0r filter against melt without it, side by side (melt is one of the test
# packages; several minutes).
bench-melt: test-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tesselon_frei0r tesselon-render
	bash scripts/bench-melt.sh build/release

# The page's module in Chromium against the native frame renderer, side by side (a few minutes).
bench-web: test-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tesselon-frame-timing tesselon-render tesselon_web_modules
	ctest --preset release -R web.npm_ci
	node --no-experimental-fetch scripts/web_speed.mjs build/release
	node --no-experimental-fetch scripts/web_clip_speed.mjs build/release

# The OBS filter's own time per frame and OBS's frame counts over a 10 s recording at 1080p60,
# with the filter and without it (a few minutes; the OBS runs need root for their namespaces).
bench-obs: test-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target tesselon-obs tesselon-obs-filter-timing tesselon-frame-timing
	/usr/bin/python3 scripts/bench-obs.py build/release

# What make package and make release need beyond the build: Debian's packaging tools and lintian.
package-deps:
	bash scripts/install-deps.sh --package

# The Debian packages (tesselon, frei0r-plugin-tesselon, tesselon-web) of the tree's tracked
# files in build/package/, built by dpkg-buildpackage from debian/ and checked by lintian.
package: package-deps
	JOBS=$(JOBS) bash packaging/build-debs.sh . build/package

# The release files in build/release-files/: the Windows zip, the page's zip, the source
# archive, the packages and SHA256SUMS over them (docs/install.md).
release: package
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target Tesselon
	python3 packaging/release_files.py . build/release-files --aex build/windows/bin/Tesselon.aex --debs build/package

# The picture of the build's libraries and programs in docs/architecture.md, drawn from the
# build's own targets: cmake --graphviz with cmake/graphviz_options.cmake (configured in a
# folder of its own, so that no build is touched), laid out by dot.
library-graph: deps
	mkdir -p build/graph
	cp cmake/graphviz_options.cmake build/graph/CMakeGraphVizOptions.cmake
	cmake --preset release -B build/graph --graphviz=build/graph/tesselon.dot > build/graph/configure.log
	dot -Tsvg build/graph/tesselon.dot -o build/graph/library-graph.svg
	cp build/graph/library-graph.svg docs/library-graph.svg

clean:
	rm -rf build
