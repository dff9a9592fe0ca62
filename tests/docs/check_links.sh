#!/bin/sh
# check_links.sh -- every relative link in the README and docs/ names a file that exists, and a heading where it has an anchor
#
# usage: check_links.sh SOURCE_DIR
# Anchors are matched against the target's headings as the usual Markdown renderers
# make them: lower case, punctuation dropped, spaces as hyphens. Fenced code is skipped.
set -u
cd "$1" || exit 1

# Prints one line per link, "FILE<TAB>TARGET", outside fenced code.
links() {
    awk '
        /^```/ { fenced = !fenced; next }
        fenced { next }
        {
            line = $0
            while (match(line, /\]\([^)]*\)/)) {
                print FILENAME "\t" substr(line, RSTART + 2, RLENGTH - 3)
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$@"
}

# Prints the anchors of a Markdown file's headings, outside fenced code.
anchors() {
    awk '
        /^```/ { fenced = !fenced; next }
        fenced || !/^#+ / { next }
        {
            sub(/^#+ +/, "")
            s = tolower($0)
            gsub(/[^a-z0-9 _-]/, "", s)
            gsub(/ /, "-", s)
            print s
        }' "$1"
}

failures=0
tab=$(printf '\t')
found=$(mktemp) || exit 1
trap 'rm -f "$found"' EXIT
links README.md docs/*.md > "$found"
while IFS="$tab" read -r file target; do
    case $target in
        http://* | https://* | mailto:*) continue ;;
    esac
    path=${target%%#*}
    anchor=
    case $target in *'#'*) anchor=${target#*#} ;; esac
    if [ -z "$path" ]; then
        resolved=$file
    else
        resolved=$(dirname "$file")/$path
    fi
    if [ ! -e "$resolved" ]; then
        echo "FAIL: $file links to $target: no such file"
        failures=$((failures + 1))
    elif [ -n "$anchor" ] && ! anchors "$resolved" | grep -qx -- "$anchor"; then
        echo "FAIL: $file links to $target: no such heading"
        failures=$((failures + 1))
    fi
done < "$found"
count=$(wc -l < "$found")
[ "$failures" -eq 0 ] || exit 1
echo "all $count links resolve"
