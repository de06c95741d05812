#!/bin/sh
# SPDX-License-Identifier: ISC
#
# Drives a built crlines as a process: bytes in on standard input, then the
# exact bytes of standard output, the exact standard error and the status.
#
# usage: crlines.sh GROUP BINARY SOURCE_DIR BUILD_DIR
# where GROUP is translation, arguments, failures, manual, installed,
# fallback, deb_package, rpm_package, deb_lint, rpm_lint or release.
# With CRLINES_NO_SKIP set, a case or group that would be skipped for
# want of a tool fails instead; one that this machine or build cannot
# run is skipped all the same.
set -u
group=$1 bin=$2 srcdir=$3 builddir=$4
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
# dash runs no EXIT trap for a signal: clean up, then die of it.
for sig in HUP INT TERM; do
	trap "rm -rf \"\$tmp\"; trap - $sig; kill -$sig \$\$" $sig
done
# The release's build root is kept and used again where a maker's is.
cache=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}
# rpm, rpmlint and lintian keep databases and caches under HOME and
# TMPDIR, and rpmbuild its scripts in rpm's temporary folder; here those
# go with the scratch folder.
HOME=$tmp/home TMPDIR=$tmp/tmp
mkdir "$HOME" "$TMPDIR" && export HOME TMPDIR || exit 1
echo "%_tmppath $TMPDIR" >"$HOME/.rpmmacros"
failed=0 checked=0 skipped=0
# EMULATOR, set for a program built for another machine, runs it there:
# qemu-user with its options.
emu=${EMULATOR-}

hex() { od -An -tx1 -v | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

# check NAME WANT GOT: one assertion; a mismatch shows both sides.
check() {
	checked=$((checked + 1))
	[ "$2" = "$3" ] && return
	failed=$((failed + 1))
	printf 'FAIL %s\n  want: %s\n  got:  %s\n' "$1" "$2" "$3"
}

# skip WHAT: counts the cases WHAT as skipped, for want of a tool.
skip() {
	if [ -n "${CRLINES_NO_SKIP-}" ]; then
		checked=$((checked + 1)) failed=$((failed + 1))
		echo "FAIL (skipped) $1"
	else
		cannot "$1"
	fi
}

# cannot WHAT: counts the cases WHAT as skipped, for what this machine or
# build cannot do, which no tool installed changes.
cannot() {
	skipped=$((skipped + 1))
	echo "SKIP $1"
}

# skip_group WHY: the whole group is skipped, which ctest shows, for want
# of a tool; not_for WHY: for what this build is.
skip_group() {
	[ -z "${CRLINES_NO_SKIP-}" ] || { echo "$1"; exit 1; }
	not_for "$1"
}
not_for() {
	echo "$1"
	exit 77
}

# needs TOOL...: the group is skipped where any TOOL is missing.
needs() {
	for tool; do
		command -v "$tool" >/dev/null || skip_group "$tool not found"
	done
}

# have_full NAME: whether /dev/full is there to make writes fail; where it
# is not, the case NAME counts as skipped.
have_full() {
	[ -c /dev/full ] && return
	cannot "$1: no /dev/full"
	return 1
}

# no_strace NAME: where strace cannot watch the program's own system
# calls, the case NAME counts as skipped.
no_strace() {
	if [ -n "$emu" ]; then
		cannot "$1: strace would watch the emulator, not the program"
	elif ! strace -o /dev/null true 2>/dev/null; then
		skip "$1: no strace"
	else
		return 1
	fi
}

# translates NAME PROGRAM: a crlines built or unpacked elsewhere works.
translates() { check "$1" "61 0d 7f 62" "$(printf 'a\nb' | $emu "$2" | hex)"; }

# libc WORD: what the program's C library says, asked through a small
# program built by the same compiler: for an error's name, such as EIO,
# its text as the program prints it; for "name", glibc or another. Where
# that program cannot be built or run, fails, saying why.
libc() {
	[ -x "$tmp/libc" ] || "${COMPILER:-c++}" -x c -o "$tmp/libc" - 2>"$tmp/libc.log" <<-'EOF' ||
	#include <errno.h>
	#include <stdio.h>
	#include <string.h>
	#define E(e) if (strcmp(*v, #e) == 0) return puts(strerror(e)) == EOF;
	#ifndef __GLIBC__
	#define __GLIBC__ 0
	#endif
	int main(int c, char **v) { v += c - 1; E(EAGAIN) E(EBADF) E(EIO) E(EISDIR) E(ENOSPC) E(EPIPE)
		return puts(__GLIBC__ ? "glibc" : "another") == EOF; }
	EOF
	{ echo "${COMPILER:-c++} cannot build the helper that asks the C library: $(tail -n 1 "$tmp/libc.log")"; return 1; }
	$emu "$tmp/libc" "$1" || { echo "the helper that asks the C library cannot run"; return 1; }
}

# exact FILE: the file with an end mark that $(...) cannot strip, so
# that a missing or doubled final line feed shows.
exact() { cat "$1"; echo '<end>'; }

# lines TEXT...: each TEXT as a line, then the end mark, as exact shows them.
lines() {
	[ $# -eq 0 ] || printf '%s\n' "$@"
	echo '<end>'
}

# run ARGS...: crlines on $tmp/in; sets out (hex), err (exact) and status.
run() {
	$emu "$bin" "$@" <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
	status=$?
	out=$(hex <"$tmp/out") err=$(exact "$tmp/err")
}

# expect NAME STATUS OUT ERR: compares what the last run gave.
expect() {
	check "$1: status" "$2" "$status"
	check "$1: stdout" "$3" "$out"
	check "$1: stderr" "$4" "$err"
}

# lf_to HEX: a hex dump read on standard input, with its line feeds written as HEX.
lf_to() { sed "s/0a/$1/g"; }

all_bytes() {
	i=0
	while [ $i -lt 256 ]; do
		printf "\\$(printf %03o $i)"
		i=$((i + 1))
	done
}

# random_bytes BLOCKS: that many 64 KiB of reproducible random bytes, with a
# line feed every 256 bytes on average.
random_bytes() {
	perl -e 'srand 7; for (1..shift) { print pack "C*", map { rand 256 } 1..65536 }' "$1"
}

translation() {
	needs perl
	while IFS='|' read -r name mode input want; do
		printf "$input" >"$tmp/in"
		run $mode
		expect "$name $mode" 0 "$want" "$(lines)"
	done <<-'EOF'
	empty input|||
	empty input|-d||
	two lines||ab\ncd\n|61 62 0d 7f 63 64 0d 7f
	two lines|-d|ab\ncd\n|61 62 0d 63 64 0d
	no final line feed||ab\ncd|61 62 0d 7f 63 64
	no final line feed|-d|ab\ncd|61 62 0d 63 64
	cr lf||\r\n|0d 0d 7f
	cr lf|-d|\r\n|0d 0d
	line feeds only||\n\n\n|0d 7f 0d 7f 0d 7f
	line feeds only|-d|\n\n\n|0d 0d 0d
	nul cr del ff||\000\r\177\377z|00 0d 7f ff 7a
	nul cr del ff|-d|\000\r\177\377z|00 0d 7f ff 7a
	ff does not end input||\377\n\377\377q|ff 0d 7f ff ff 71
	EOF

	all_bytes >"$tmp/in"
	bytes=$(hex <"$tmp/in")
	run
	expect "every byte" 0 "$(echo "$bytes" | lf_to '0d 7f')" "$(lines)"
	run -d
	expect "every byte -d" 0 "$(echo "$bytes" | lf_to 0d)" "$(lines)"

	# Several MiB of random bytes, and a text in which every third output
	# byte ends a CR DEL pair, so pairs straddle the stream buffer boundaries.
	random_bytes 96 >"$tmp/random"
	perl -e 'print "a\n" x 1048576' >"$tmp/text"
	for f in random text; do
		perl -pe 's/\n/\r\x7f/' <"$tmp/$f" >"$tmp/want"
		$emu "$bin" <"$tmp/$f" >"$tmp/got"
		check "$f against perl: status, bytes" "0 0" "$? $(cmp "$tmp/want" "$tmp/got" >/dev/null; echo $?)"
		tr '\n' '\r' <"$tmp/$f" >"$tmp/want"
		$emu "$bin" -d <"$tmp/$f" >"$tmp/got"
		check "$f -d against tr: status, bytes" "0 0" "$? $(cmp "$tmp/want" "$tmp/got" >/dev/null; echo $?)"
	done
}

# as_argv0 NAME ARGS...: the program run with argument zero NAME.
as_argv0() {
	if [ -n "$emu" ]; then
		name=$1
		shift
		$emu -0 "$name" "$bin" "$@"
	else
		perl -e 'exec {shift} @ARGV' "$bin" "$@"
	fi
}

# usage_case ARGS...: the usage line, status 1, no output, input unread.
usage_case() {
	{ $emu "$bin" "$@" >"$tmp/out" 2>"$tmp/err"; echo $? >"$tmp/status"; cat >"$tmp/rest"; } <"$tmp/in"
	status=$(cat "$tmp/status") out=$(hex <"$tmp/out") err=$(exact "$tmp/err")
	expect "usage for [$*]" 1 "" "$(lines "usage: $bin [-d] < file > newfile")"
	check "usage for [$*]: input unread" "$(hex <"$tmp/in")" "$(hex <"$tmp/rest")"
}

arguments() {
	needs perl
	printf 'a\nb' >"$tmp/in"
	usage_case ''
	usage_case -
	usage_case d
	usage_case -dd
	usage_case -D
	usage_case -x
	usage_case --
	usage_case ' -d'
	usage_case '-d '
	usage_case x -d
	usage_case '' -d

	run -d x
	expect "-d x" 0 "61 0d 62" "$(lines)"
	run -d -d
	expect "-d -d" 0 "61 0d 62" "$(lines)"
	run -d ''
	expect "-d ''" 0 "61 0d 62" "$(lines)"
	run -d -x --
	expect "-d -x --" 0 "61 0d 62" "$(lines)"

	as_argv0 /no/such/dir/crl -x 2>"$tmp/err" </dev/null
	check "usage names argument zero as invoked" "$(lines "usage: /no/such/dir/crl [-d] < file > newfile")" "$(exact "$tmp/err")"
	as_argv0 "" -x 2>"$tmp/err" </dev/null
	check "usage names an empty argument zero" "$(lines "usage:  [-d] < file > newfile")" "$(exact "$tmp/err")"

	if [ -n "$emu" ]; then
		cannot "no argument zero: qemu-user always passes one"
		return
	fi
	out=$(perl -e 'exec {shift} ()' "$bin" <"$tmp/in" | hex)
	check "no argument zero: default mode" "61 0d 7f 62" "$out"
	have_full "no argument zero: named crlines" || return
	perl -e 'exec {shift} ()' "$bin" <"$tmp/in" 2>"$tmp/err" >/dev/full
	check "no argument zero: named crlines" "$(lines "crlines: write error: $(libc ENOSPC)")" "$(exact "$tmp/err")"
}

# stdin_pipe CMD...: CMD with standard input a non-blocking pipe holding
# "ab\ncd" whose writer stays open, so the read after the data fails.
stdin_pipe() {
	perl -e 'use Fcntl; $^F = 99; pipe R, W or die; syswrite W, "ab\ncd";
		fcntl R, F_SETFL, O_NONBLOCK or die; open STDIN, "<&R" or die; exec @ARGV' "$@"
}

# signal DISPOSITION CMD...: CMD with SIGPIPE set as given, whatever the
# disposition this script was started with.
signal() {
	perl -e '$SIG{PIPE} = shift; exec @ARGV' "$@"
}

failures() {
	needs perl
	printf 'ab\ncd\n' >"$tmp/in"
	random_bytes 16 >"$tmp/big"

	while IFS='|' read -r name redirs what errno; do
		case $redirs in */dev/full*) have_full "$name" || continue ;; esac
		eval "$emu \"\$bin\" 2>\"\$tmp/err\" $redirs"
		check "$name: status" 1 $?
		check "$name: stderr" "$(lines "$bin: $what error: $(libc $errno)")" "$(exact "$tmp/err")"
	done <<-'EOF'
	full device, small input|<"$tmp/in" >/dev/full|write|ENOSPC
	full device, large input|<"$tmp/big" >/dev/full|write|ENOSPC
	closed output|<"$tmp/in" >&-|write|EBADF
	directory as input|</ >/dev/null|read|EISDIR
	closed input|<&- >/dev/null|read|EBADF
	EOF

	# Output that could reach input not yet read is refused before
	# anything is read; with -d, a file rewritten in place from the same
	# offset is not, unless both streams share that offset. A check that
	# cannot answer stops the run, and the file over 4 GiB is one that
	# 32-bit file offsets cannot examine. A row may put words before the
	# program: perl moving standard input or output on, opening standard
	# output with the flags given at offset 0, or writing X where the
	# program left the output's offset; strace making a call fail, under
	# stdbuf too; or a mount namespace giving each of two file systems a
	# file of inode 2, the first and the second one's output then kept as
	# the file. In a chroot, whose / cannot be made private, the mounts
	# keep their propagation, and are undone by hand.
	seek="perl -e '\$h = shift; sysseek \$h, shift, 0 or die; exec @ARGV'"
	reopen="perl -MFcntl -e 'sysopen STDOUT, shift, eval shift or die; sysseek STDOUT, 0, 0; exec @ARGV' \"\$tmp/same\""
	mark="perl -e 'system @ARGV; syswrite STDOUT, q(X); exit \$? >> 8'"
	fail="env ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 strace -o /dev/null -P \"\$tmp/same\" -e inject="
	apart="unshare -m \$keep sh -c 'mkdir -p \"\$0/1\" \"\$0/2\" && mount -t tmpfs 1 \"\$0/1\" && mount -t tmpfs 2 \"\$0/2\" && \
		cp \"\$0/same\" \"\$0/1\" && \"\$@\" <\"\$0/1/same\" >\"\$0/2/same\"; s=\$?; cp \"\$0/2/same\" \"\$0\"; umount \"\$0/1\" \"\$0/2\"; exit \$s' \"\$tmp\""
	refused="1 $bin: input file is output file/6 61 62 0a 63 64 0a"
	while IFS='|' read -r name size how args want; do
		case $how in *stdbuf*) [ -z "$emu" ] && [ "${LINK-}" = dynamic ] && [ -z "$(stdbuf -i0 "$bin" </dev/null 2>&1)" ] ||
			{ cannot "$name: stdbuf reaches only a dynamic program of this machine's C library"; continue; } ;; esac
		case $how in
		*strace*) no_strace "$name" && continue ;;
		*unshare*) keep= && { unshare -m true || keep="--propagation unchanged"; } 2>/dev/null
			unshare -m $keep sh -c 'mount -t tmpfs probe "$0" && umount "$0"' "$tmp" 2>/dev/null ||
				{ cannot "$name: no mount namespace"; continue; } ;;
		esac
		rm -f "$tmp/same"
		[ -z "$size" ] || truncate -s "$size" "$tmp/same"
		printf 'ab\ncd\n' >>"$tmp/same"
		ln -f "$tmp/same" "$tmp/link"
		eval "timeout 10 $how $emu \"\$bin\" $args 2>\"\$tmp/err\""
		check "$name: status, stderr, file" "$want" \
			"$? $(tr '\n' / <"$tmp/err")$(($(wc -c <"$tmp/same"))) $(tail -c 6 "$tmp/same" | hex)"
	done <<-EOF
	appended to its input|||<"\$tmp/same" >>"\$tmp/same"|$refused
	written over its input|||<"\$tmp/same" 1<>"\$tmp/same"|$refused
	/dev/null for both|||</dev/null >/dev/null|0 6 61 62 0a 63 64 0a
	-d, appended through a link|||-d <"\$tmp/link" >>"\$tmp/same"|$refused
	-d, appended, over 4 GiB|4G||-d <"\$tmp/same" >>"\$tmp/same"|1 $bin: input file is output file/4294967302 61 62 0a 63 64 0a
	-d, output ahead of input|| $seek STDOUT 3|-d <"\$tmp/same" 1<>"\$tmp/same"|$refused
	-d, output one byte ahead of input|| $seek STDOUT 1|-d <"\$tmp/same" 1<>"\$tmp/same"|$refused
	-d, appended through a read-write output|| $reopen O_RDWR+O_APPEND|-d <"\$tmp/same"|$refused
	-d, rewritten in place through a write-only output|| $reopen O_WRONLY|-d <"\$tmp/same"|0 6 61 62 0d 63 64 0d
	-d, input ahead of output|| $seek STDIN 3|-d <"\$tmp/same" 1<>"\$tmp/same"|0 6 63 64 0d 63 64 0a
	-d, one offset for both, moved on|| $seek STDOUT 2|-d <>"\$tmp/same" >&0|$refused
	-d, rewritten in place|||-d <"\$tmp/same" 1<>"\$tmp/same"|0 6 61 62 0d 63 64 0d
	two file systems, one inode number|| $apart||0 8 0d 7f 63 64 0d 7f
	failed fstat|| $fail%fstat:error=EIO:when=1|<"\$tmp/same" >>"\$tmp/same"|1 $bin: read error: $(libc EIO)/6 61 62 0a 63 64 0a
	failed fstat of the output|| $fail%fstat:error=EIO:when=2|<"\$tmp/same" >>"\$tmp/same"|1 $bin: write error: $(libc EIO)/6 61 62 0a 63 64 0a
	-d, fstat of an open input failing as if closed|| $fail%fstat:error=EBADF:when=1|-d <"\$tmp/same" >>"\$tmp/same"|1 $bin: read error: $(libc EBADF)/6 61 62 0a 63 64 0a
	-d, fstat of an open output failing as if closed|| $fail%fstat:error=EBADF:when=1|-d <"\$tmp/link" >>"\$tmp/same"|1 $bin: write error: $(libc EBADF)/6 61 62 0a 63 64 0a
	unbuffered input, the first write failing|| ${fail}write:error=ENOSPC:when=1 stdbuf -i0 -oL|<"\$tmp/in" >"\$tmp/same"|1 $bin: write error: $(libc ENOSPC)/0 
	-d, failed fcntl|| ${fail}fcntl,fcntl64:error=EIO:when=1|-d <"\$tmp/same" >>"\$tmp/same"|1 $bin: write error: $(libc EIO)/6 61 62 0a 63 64 0a
	-d, failed lseek of the input|| ${fail}lseek,_llseek:error=EIO:when=1|-d <"\$tmp/same" 1<>"\$tmp/same"|1 $bin: read error: $(libc EIO)/6 61 62 0a 63 64 0a
	-d, failed lseek of the output|| ${fail}lseek,_llseek:error=EIO:when=2|-d <"\$tmp/same" 1<>"\$tmp/same"|1 $bin: write error: $(libc EIO)/6 61 62 0a 63 64 0a
	-d, failed probe|| ${fail}lseek,_llseek:error=EIO:when=3|-d <"\$tmp/same" 1<>"\$tmp/same"|1 $bin: write error: $(libc EIO)/6 61 62 0a 63 64 0a
	-d, failed read of the probe, offset put back|| $mark ${fail}lseek,_llseek:error=EIO:when=4|-d <"\$tmp/same" 1<>"\$tmp/same"|1 $bin: read error: $(libc EIO)/6 58 62 0a 63 64 0a
	-d, failed restore|| ${fail}lseek,_llseek:error=EIO:when=5|-d <"\$tmp/same" 1<>"\$tmp/same"|1 $bin: write error: $(libc EIO)/6 61 62 0a 63 64 0a
	EOF

	$emu "$bin" </dev/null >&- 2>"$tmp/err"
	status=$?
	check "closed output, nothing to write" "0 $(lines)" "$status $(exact "$tmp/err")"

	out=$(stdin_pipe $emu "$bin" 2>"$tmp/err" | hex)
	check "read failure after data: output" "61 62 0d 7f 63 64" "$out"
	check "read failure after data: stderr" "$(lines "$bin: read error: $(libc EAGAIN)")" "$(exact "$tmp/err")"

	err=$( { signal IGNORE $emu "$bin" <"$tmp/big" 2>"$tmp/err"; echo $? >"$tmp/status"; } | true; cat "$tmp/status")
	check "closed pipe, SIGPIPE ignored" "$bin: write error: $(libc EPIPE)
1" "$(cat "$tmp/err"; echo "$err")"
	err=$( { signal DEFAULT $emu "$bin" <"$tmp/big" 2>"$tmp/err"; echo $? >"$tmp/status"; } | true; cat "$tmp/status")
	check "closed pipe, SIGPIPE default" "141" "$(cat "$tmp/err"; echo "$err")"

	# Standard input and output on terminals. The hang-up must end the
	# run at the next line typed, not at the end of input, with a C
	# library that writes out terminal output before it reads; and after
	# a failed write, nothing may follow, even where the device recovers.
	no_strace "terminal, injected" && inject= ||
		inject="env ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e inject=write:error=EIO:when=1"
	if ! command -v python3 >/dev/null; then
		skip "terminal cases: no python3"
	elif got=$(INJECT=$inject python3 "$srcdir/tests/terminal.py" "$bin" $emu); [ $? -eq 77 ]; then
		cannot "terminal cases: $got"
	else
		while IFS='|' read -r name want; do
			case $name in injected*) [ -n "$inject" ] || continue ;; esac
			check "terminal, $name" "$want" "$(printf '%s\n' "$got" | sed -n "s/^$name: //p")"
		done <<-EOF
		typed|status 0; output 61 62 0d 7f 63 64 0d 7f; stderr []
		hangup|status 1; output 61 62 0d 7f; stderr [$bin: write error: $(libc EIO)\n]
		hangup_end|status 1; output 61 62 0d 7f; stderr [$bin: write error: $(libc EIO)\n]
		both|status 1; output ; stderr [$bin: read error: $(libc EAGAIN)\n$bin: write error\n]
		full|status 1; output ; stderr [$bin: write error: $(libc EAGAIN)\n]
		injected|status 1; output ; stderr [$bin: write error: $(libc EIO)\n]
		injected_pieces|status 1; output ; stderr [$bin: write error: $(libc EIO)\n]
		EOF
	fi

	# strace makes the close of the output fail, and counts the writes,
	# which musl makes with writev. A sanitizer build's leak check cannot
	# run under strace, and would say so on stderr.
	if ! no_strace "failed close of the output"; then
		ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -P "$tmp/out" \
			-e trace=close -e inject=close:error=ENOSPC "$bin" <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
		status=$?
		check "failed close of the output" "1 $(lines "$bin: write error: $(libc ENOSPC)")" "$status $(exact "$tmp/err")"
	fi
	if ! no_strace "no write after the first failed" && have_full "no write after the first failed"; then
		perl -e 'print "\n" x 65536' >"$tmp/lf"
		strace -o "$tmp/trace" -e trace=write,writev "$bin" <"$tmp/lf" >/dev/full 2>/dev/null
		check "no write after the first failed" 1 "$(grep -cE '^writev?\(1,' "$tmp/trace")"
	fi

	# The rest make writes fail on a full device.
	have_full "the other full-device cases" || return
	# With and without line feeds, so that a failed write of any byte
	# counts: a stop at once leaves all but the first buffers unread.
	tr -d '\n' <"$tmp/big" >"$tmp/nolf"
	for f in big nolf; do
		rest=$( { $emu "$bin" >/dev/full 2>/dev/null; wc -c | tr -d ' '; } <"$tmp/$f")
		check "write failure stops reading $f" 1 "$([ "$rest" -gt $(($(wc -c <"$tmp/$f") - 65536)) ] && echo 1 || echo "$rest left")"
	done

	err=$( { yes | timeout 10 $emu "$bin" >/dev/full; echo "status $?"; } 2>&1)
	check "endless input to a full device" "$bin: write error: $(libc ENOSPC)
status 1" "$err"

	stdin_pipe $emu "$bin" 2>"$tmp/err" >/dev/full
	check "read and write failure" "$(lines "$bin: read error: $(libc EAGAIN)" "$bin: write error: $(libc ENOSPC)")" "$(exact "$tmp/err")"

	for redir in '2>&-' '2>/dev/full'; do
		eval "$emu \"\$bin\" <\"\$tmp/in\" >/dev/full $redir"
		check "unusable stderr ($redir): status" 1 $?
	done
}

manual() {
	needs groff
	err=$(groff -man -Tutf8 -ww -z "$builddir/crlines.1" 2>&1)
	check "manual renders without warnings" "0:" "$?:$err"
}

# own_build: a copy of the build folder in $tmp/build whose install
# rules and package settings name the copy, so that what an install or a
# package made here writes, install_manifest.txt among it, goes there.
own_build() {
	cp -R "$builddir" "$tmp/build" && from=$builddir to=$tmp/build perl -pi -e 's/\Q$ENV{from}\E/$ENV{to}/g' \
		"$tmp/build/cmake_install.cmake" "$tmp/build/CPackConfig.cmake" || exit 1
}

# layout: each entry under $prefix, with its type and a link's target.
layout() { find "$prefix" -printf '%y %P %l\n' | sed 's/ $//' | sort; }

# INSTALL.md's lines that install from the build and from a program
# tarball and remove again, run as written but over $prefix, laid out as
# a fresh Debian's /usr/local: nothing that was there may go, and what
# comes and stays is the two folders of that layout an install makes.
installed() {
	own_build
	prefix=$tmp/local && mkdir -p "$prefix/bin" "$prefix/share/man" && ln -s share/man "$prefix/man"
	before=$(layout)
	"${CMAKE:-cmake}" --install "$tmp/build" --prefix "$tmp/stage" >/dev/null &&
		(cd "$tmp/stage" && find . ! -type d | tar -czf "$tmp/crlines.tar.gz" --no-recursion -T -) || exit 1
	line() { grep -E "^$1" "$srcdir/INSTALL.md" | sed 's|/usr/local|"$prefix"|g; s|crlines-[^ ]*-linux-[^ ]*\.tar\.gz|crlines.tar.gz|g; s|^cmake |"${CMAKE:-cmake}" |'; }
	while IFS='|' read -r what install remove; do
		(cd "$tmp" && eval "$(line "$install")") >/dev/null
		translates "$what: program" "$prefix/bin/crlines"
		check "$what: manual, LICENSE, NEWS" "0 0 0" "$(for f in "$builddir/crlines.1" "$srcdir/LICENSE" "$srcdir/NEWS"; do
			cmp "$f" "$(find "$prefix" -name "${f##*/}")" >/dev/null; printf '%s ' $?; done | sed 's/ $//')"
		(cd "$tmp" && eval "$(line "$remove")")
		check "$what, then removed: the prefix as it was" "$(printf '%s\n' "$before" 'd share/doc' 'd share/man/man1' | sort)" "$(layout)"
	done <<-'EOF'
	from the build|cmake --install |xargs rm
	from a program tarball|tar -xzf |t=\$PWD/
	EOF

	# The version is set once; the manual page, the newest entry of NEWS
	# and of the Debian changelog must follow it, and bear one date.
	check "versions and dates of the manual, NEWS and the Debian changelog" \
		"crlines $VERSION, $(sed -n 's/^\.TH [^ ]* [^ ]* \([^ ]*\) .*/\1/p' "$builddir/crlines.1"); crlines ($VERSION), $(
			date -u -d "$(sed -n '1,/^ -- /s/^ -- .*>  //p' "$srcdir/debian/changelog")" +%F)" \
		"$(sed -n 's/^\.TH .* "\(crlines [^"]*\)".*/\1/p' "$builddir/crlines.1"), $(sed -n '1s/^crlines [^,]*, //p' "$srcdir/NEWS"); $(
			sed -n '1s/ unstable.*//p' "$srcdir/debian/changelog"), $(sed -n '1s/^crlines [^,]*, //p' "$srcdir/NEWS")"
}

# list: the file names read on standard input, sorted on one line, with
# the folders left out.
list() { grep -v '/$' | sort | tr '\n' ' '; }

# A static link forced with a C++ compiler like those of systems without
# a static C library, which refuses every -static option and hands the
# rest to the real compiler, must stop configure with a message.
fallback() {
	cat >"$tmp/c++" <<-EOF
	#!/bin/sh
	for a in "\$@"; do case \$a in -static*) echo "ld: cannot find -lc" >&2; exit 1;; esac; done
	exec "${COMPILER:-c++}" "\$@"
	EOF
	chmod +x "$tmp/c++"
	CXX=$tmp/c++ "${CMAKE:-cmake}" -G "${GENERATOR:-Unix Makefiles}" -S "$srcdir" -B "$tmp/forced" \
		-DCRLINES_STATIC=ON >"$tmp/log" 2>&1
	check "static link forced where it cannot be: status, message" "1 1" \
		"$? $(grep -c 'cannot link a static' "$tmp/log")"
}

# packaged: the group is skipped for a program on a C library other than
# glibc, which distributions do not take, or of a target that has no
# packages; with rpm, also where CPack is too old to make the package right.
# Sets machine, the type the build's compiler builds for.
packaged() {
	name=$(libc name) || skip_group "$name"
	[ "$name" = glibc ] || not_for "only a program on glibc is packaged"
	machine=$("${COMPILER:-c++}" -dumpmachine)
	[ "$(awk -v t="$machine" '$2 == t { print $3 }' "$srcdir/packaging/targets")" != - ] ||
		not_for "this target has its program tarball alone"
	[ "$1" = deb ] || ! grep -q 'packages need' "$builddir/CPackConfig.cmake" ||
		not_for "$(sed -n 's/.*crlines: \([^"\\]*\).*/\1/p' "$builddir/CPackConfig.cmake")"
}

# make_deb: the .deb that Debian's package build makes, without its
# tests, from a copy of the source tree, for the architecture of machine,
# with Debian's compiler and flags whatever CXX and CXXFLAGS say, under a
# umask that would leave folders and files unreadable to others if it
# reached them; sets pkg.
make_deb() {
	needs dpkg-buildpackage dh
	arch=$(dpkg-architecture -t "$machine" -qDEB_HOST_ARCH 2>/dev/null) || not_for "Debian has no architecture for $machine"
	mkdir "$tmp/deb-src" && tar -cf - -C "$srcdir" --exclude='./.git' --exclude='./build*' --exclude='./dist' . |
		tar -xf - -C "$tmp/deb-src" || exit 1
	(cd "$tmp/deb-src" && umask 077 && env -u CXX -u CXXFLAGS DEB_BUILD_OPTIONS="nocheck noautodbgsym" dpkg-buildpackage -a "$arch" -d -b -us -uc) \
		>"$tmp/log" 2>&1 || cat "$tmp/log"
	pkg=$tmp/crlines_${VERSION}_$arch.deb
}

# make_rpm: cpack's .rpm, in $tmp/pkg, made under a umask that would
# leave folders and files unreadable to others if it reached them; sets pkg.
make_rpm() {
	own_build
	# Named for Ninja, whose builds cpack does not ask for a preinstall
	# step, which would run in the build's own folder: the program is built.
	(umask 077 && "$CPACK" --config "$tmp/build/CPackConfig.cmake" -D CPACK_CMAKE_GENERATOR=Ninja \
		-G RPM -B "$tmp/pkg") >"$tmp/log" 2>&1 ||
		cat "$tmp/log"
	pkg=$(ls "$tmp/pkg"/*.rpm 2>/dev/null)
}

# depends NAME DEPENDENCIES LINK: that the package needs the C library for
# a dynamic link, and nothing for a static one; named as the program's own
# architecture has it: no Debian architecture qualifier, and rpm's (64bit)
# mark for a 64-bit program alone.
depends() {
	case $2 in
	*libc6:*) got="libc of a named architecture" ;;
	*'libc.so.6(GLIBC_'*'(64bit)'*) got="libc (64bit)" ;;
	*libc*) got=libc ;;
	*) got=none ;;
	esac
	want=libc
	[ "$1" != .rpm ] || [ "$(od -An -tu1 -j4 -N1 "$bin" | tr -d ' ')" != 2 ] || want="libc (64bit)"
	check "$1: dependencies of the $3 link" "$([ "$3" = static ] && echo none || echo "$want")" "$got"
}

deb_package() {
	packaged deb
	make_deb
	check ".deb contents" "./usr/bin/crlines ./usr/share/doc/crlines/changelog.Debian.gz ./usr/share/doc/crlines/changelog.gz ./usr/share/doc/crlines/copyright ./usr/share/man/man1/crlines.1.gz " \
		"$(dpkg-deb -c "$pkg" | awk '{ print $6 }' | list)"
	dpkg-deb -x "$pkg" "$tmp/deb"
	translates "program from the .deb" "$tmp/deb/usr/bin/crlines"

	doc=$tmp/deb/usr/share/doc/crlines
	check ".deb name, fields, licence and changelog" "crlines_${VERSION}_$(dpkg-deb -f "$pkg" Architecture).deb
Package: crlines
Version: $VERSION
Section: utils
License: ISC
crlines ($VERSION) unstable; urgency=medium" \
		"${pkg##*/}
$(dpkg-deb -f "$pkg" Package Version Section)
$(grep '^License:' "$doc/copyright")
$(gzip -dc "$doc/changelog.Debian.gz" | head -n 1)"
	depends ".deb" "$(dpkg-deb -f "$pkg" Depends)" dynamic

	# The armhf package's check of the processor, run with a stand-in uname.
	script=$srcdir/packaging/preinst.in
	[ "$(dpkg-deb -f "$pkg" Architecture)" != armhf ] || { dpkg-deb -e "$pkg" "$tmp/control" && script=$tmp/control/preinst; }
	mkdir "$tmp/uname" && got=
	for machine in armv6l armv5tel armv7l armv8l aarch64; do
		printf '#!/bin/sh\necho %s\n' "$machine" >"$tmp/uname/uname" && chmod +x "$tmp/uname/uname"
		PATH=$tmp/uname:$PATH sh "$script" install 2>/dev/null
		got="$got $machine:$?"
	done
	check "armhf preinst: ARMv7 and later only" " armv6l:1 armv5tel:1 armv7l:0 armv8l:0 aarch64:0" "$got"
}

rpm_package() {
	packaged rpm
	needs rpmbuild rpm rpm2cpio cpio
	make_rpm
	check ".rpm contents, with no system folder" "/usr/bin/crlines /usr/share/doc/crlines /usr/share/doc/crlines/LICENSE /usr/share/doc/crlines/NEWS /usr/share/man/man1/crlines.1.gz " \
		"$(rpm -qlp "$pkg" | list)"
	mkdir "$tmp/rpm"
	(cd "$tmp/rpm" && rpm2cpio "$pkg" | cpio -idm --quiet)
	translates "program from the .rpm" "$tmp/rpm/usr/bin/crlines"

	check ".rpm name, fields and licence file" "crlines-$VERSION-1.$(rpm -qp --qf '%{ARCH}' "$pkg").rpm
crlines $VERSION ISC
/usr/share/doc/crlines/LICENSE" \
		"${pkg##*/}
$(rpm -qp --qf '%{NAME} %{VERSION} %{LICENSE}' "$pkg")
$(rpm -qp --licensefiles "$pkg")"
	depends ".rpm" "$(rpm -qp --requires "$pkg")" "$LINK"
}

# Debian's and Fedora's own checks of the packages: lintian must report
# no error and no warning, rpmlint no error. Distributions take only the
# dynamic link; both tools rightly object to the C library linked in.
deb_lint() {
	packaged deb
	needs lintian groff
	make_deb
	lintian --pedantic --fail-on error,warning "$pkg" >"$tmp/log" 2>&1
	check "lintian: status and report" "0:" "$?:$(grep -E '^[EWP]: ' "$tmp/log")"
}

rpm_lint() {
	packaged rpm
	needs rpmbuild rpmlint
	[ "$LINK" = dynamic ] || not_for "a static link is not for distributions"
	make_rpm
	rpmlint -c "$srcdir/packaging/rpmlint.toml" "$pkg" >"$tmp/log" 2>&1
	check "rpmlint: status and errors" "0:" "$?:$(grep ': E: ' "$tmp/log")"
}

# The release as a maker makes it, in a clone whose working tree has
# edits to the files that build it, with stand-ins for the build's tools
# first on PATH and another compiler named, signed; then from the source
# tarball it made, under another umask and a Turkish locale, with no
# standard error, after a run killed as it built and one killed as its
# root that was tampered with was made anew, beside a file already in
# dist/ and a staged release left there: the same bytes. Made again in the
# clone, or with another date, it is refused and changes nothing.
release() {
	[ -z "$emu" ] || not_for "the release tries its programs with this machine's, and this build's is for another"
	needs git gpg mmdebstrap perl dpkg-deb debrebuild
	[ -e "$srcdir/.git" ] || not_for "the release is tried from a git checkout"
	{ unshare -r true || [ "$(id -u)" = 0 ]; } 2>/dev/null ||
		skip_group "the release builds in namespaces: none can be had, and this is not root"
	start=$(date +%s)
	export XDG_CACHE_HOME=$cache GNUPGHOME=$tmp/gnupg
	mkdir -m 700 "$GNUPGHOME" "$tmp/tools" && gpg --batch --passphrase '' --quick-gen-key 'crlines release test' ed25519 sign never 2>/dev/null
	for tool in c++ g++ cc clang++ ld ccache cmake cpack rpmbuild strip file; do
		printf '#!/bin/sh\ntouch "$0.ran"\nexit 1\n' >"$tmp/tools/$tool" && chmod +x "$tmp/tools/$tool"
	done
	git clone -q --no-hardlinks "$srcdir" "$tmp/a" && cd "$tmp/a" || exit 1
	sed -i '2i exit 3' packaging/build
	echo 'message(FATAL_ERROR "edited")' >>toolchains/target.cmake
	PATH=$tmp/tools:$PATH CXX=clang++ sh packaging/release --sign 'crlines release test' >/dev/null 2>"$tmp/err"
	status=$?
	[ $status -ne 75 ] || skip_group "no Debian mirror to make the release's root from, and none made before: $(tail -n 3 "$tmp/err")"
	check "release with edits and stand-in tools: status, tools run" 0 "$status$(ls "$tmp/tools" | grep ran)"
	[ $status -eq 0 ] || cat "$tmp/err"
	a=$tmp/a/dist/crlines-$VERSION
	native=$(dpkg --print-architecture)
	check "release files, signatures" "$(awk -v v="$VERSION" '!/^#/ { print "crlines-" v "-linux-" $6 ".tar.gz" }
		!/^#/ && $3 != "-" { split("deb buildinfo changes", kinds); for (k in kinds) print "crlines_" v "_" $1 "." kinds[k]
		print "crlines-" v "-1." $3 ".rpm" }
		END { print "SHA256SUMS"; print "SHA256SUMS.asc"; print "SHA256SUMS.records"; print "SHA256SUMS.records.asc"
		print "crlines-" v ".tar.gz"; print "crlines-" v ".tar.gz.asc"; print "crlines-" v "-root.txt" }' "$srcdir/packaging/targets" |
		sort -u | tr '\n' ' ')" "$(ls "$a" | tr '\n' ' ')"
	{ cat "$a/SHA256SUMS"; echo forged; } >"$tmp/forged"
	verify() { gpg --verify "$a/$1.asc" "$2" 2>/dev/null; echo $?; }
	check "signatures of the sums and the source tarball, and of a forged file" "0 0 1" \
		"$(verify SHA256SUMS "$a/SHA256SUMS") $(verify "crlines-$VERSION.tar.gz" "$a/crlines-$VERSION.tar.gz") $(verify SHA256SUMS "$tmp/forged")"
	check "the root's record: the source tarball's checksum, the compiler's package" 2 \
		"$(grep -c -e "^source $(sha256sum <"$a/crlines-$VERSION.tar.gz" | cut -c 1-64) " -e '^g++=' "$a/crlines-$VERSION-root.txt")"
	mkdir "$tmp/rebuild" && (cd "$tmp/rebuild" && debrebuild --builder=none "$a/crlines_${VERSION}_$native.buildinfo" >"$tmp/log" 2>&1)
	check "debrebuild reads dpkg's .buildinfo" 1 "$(grep -c 'was unsigned' "$tmp/log")"
	before=$(ls -lR --full-time dist; sha256sum "$a"/*)
	sh packaging/release >/dev/null 2>&1
	check "the same release again: refused, the first unchanged" "1$before" "$?$(ls -lR --full-time dist; sha256sum "$a"/*)"
	SOURCE_DATE_EPOCH=1700000000 sh packaging/release --rebuild "$a/crlines-$VERSION-root.txt" >/dev/null 2>"$tmp/err"
	check "a rebuild with another date: refused, saying why" "1 1" "$? $(grep -c 'SOURCE_DATE_EPOCH is 1700000000' "$tmp/err")"

	mkdir -p "$tmp/b/dist/.crlines-$VERSION.left" && echo notes >"$tmp/b/dist/NOTES.txt" && cd "$tmp/b" || exit 1
	(umask 077 && tar -xzf "$a/crlines-$VERSION.tar.gz" --strip-components=1)
	# killed WORDS: a release killed, with all it started, once it says WORDS.
	killed() {
		perl -e 'setpgrp; exec @ARGV' sh packaging/release >/dev/null 2>"$tmp/killed" &
		for second in $(seq 120); do grep -q "$1" "$tmp/killed" && break || sleep 1; done
		sleep 2 && kill -KILL -$! && wait $!
	}
	root=$(ls -d "$cache/crlines"/root-* | grep -v '\.sum$') && cp -p "$root/etc/debian_version" "$tmp/version" &&
		echo tampered >>"$root/etc/debian_version" || exit 1
	killed 'making the build root'
	check "a tampered root: made anew, saying why; killed then, no mount left" "1 0" \
		"$(grep -c 'is not as it was made' "$tmp/killed") $(grep -c "$cache" /proc/self/mountinfo)"
	cp -p "$tmp/version" "$root/etc/debian_version" && killed 'building in'
	(umask 077 && LC_ALL=tr_TR.UTF-8 sh packaging/release >/dev/full 2>&-)
	check "from the tarball, after runs killed, with no standard error: status, dist/, scratch, the bytes" \
		"0 NOTES.txt crlines-$VERSION 0 $(cat "$a/SHA256SUMS")" \
		"$? $(ls -A dist | tr '\n' ' ')$(ls -d "$cache/crlines"/run.* 2>/dev/null | wc -l) $(cat "dist/crlines-$VERSION/SHA256SUMS")"

	tar -xzf "$a/crlines-$VERSION-linux-$(awk -v n="$native" '$1 == n { print $6 }' "$srcdir/packaging/targets").tar.gz" -C "$tmp" bin/crlines
	translates "static program from its tarball" "$tmp/bin/crlines"
	# Entries owned by root, folders and programs 0755, other files 0644,
	# all dated by the release.
	when="$(sed -n '1s/^crlines [^,]*, //p' "$srcdir/NEWS") 00:00:00"
	for archive in "$a"/*.tar.gz "$a"/*.deb; do
		case $archive in
		*.deb) dpkg-deb --fsys-tarfile "$archive" >"$tmp/entries.tar" ;;
		*) gzip -dc "$archive" >"$tmp/entries.tar" ;;
		esac
		check "owners, modes and times in ${archive##*/}" "" \
			"$(TZ=UTC tar --full-time --numeric-owner -tvf "$tmp/entries.tar" | awk '{ print $1, $2, $4, $5 }' |
				grep -vxE "(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x) 0/0 $when")"
	done
	gpgconf --kill gpg-agent
	echo "release: $(($(date +%s) - start)) s"
}

# Every group leaves the build folder as it found it; ctest keeps its own
# records in Testing/.
snapshot() { (cd "$builddir" && find . -path ./Testing -prune -o -type f -exec cksum {} + | sort); }
snapshot >"$tmp/build.before"
$group
check "the build folder as it was" "" "$(snapshot | diff "$tmp/build.before" - | grep '^[<>]')"
echo "$group: $((checked - failed)) passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ]
