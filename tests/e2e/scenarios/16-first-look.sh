# First look: a small Go project opened from the command line with one of
# its files, the side bar's tree with a folder expanded, as the README shows
# it. The picture is tests/e2e/reference/first-look.png, kept true here: a
# window that no longer looks so fails until the reference is remade
# (tests/e2e/run --update 16-first-look) and looked at.
# limit: 60
# cost: 20

P="$WORK/weather"
mkdir -p "$P/forecast" "$P/docs"
cat > "$P/go.mod" << 'EOF'
module example.com/weather

go 1.21
EOF
cat > "$P/main.go" << 'EOF'
// Command weather prints tomorrow's forecast for a city.
package main

import (
	"flag"
	"fmt"
	"os"

	"example.com/weather/forecast"
)

func main() {
	city := flag.String("city", "Lisbon", "the city to ask about")
	days := flag.Int("days", 1, "how many days ahead")
	flag.Parse()

	f, err := forecast.For(*city, *days)
	if err != nil {
		fmt.Fprintln(os.Stderr, "weather:", err)
		os.Exit(1)
	}
	for _, d := range f.Days {
		fmt.Printf("%s  %-8s %3d°C  %s\n", d.Date, d.Sky, d.High, d.Note)
	}
}
EOF
cat > "$P/forecast/forecast.go" << 'EOF'
// Package forecast reads forecasts from the local cache.
package forecast

type Day struct {
	Date, Sky, Note string
	High            int
}

type Forecast struct{ Days []Day }
EOF
printf '# weather\n\nTomorrow, in your terminal.\n' > "$P/README.md"
printf 'Notes on the data sources.\n' > "$P/docs/sources.md"

start_tolva weather weather/main.go
wait_window 'main.go'
wait_node main.go tab
click_node forecast "tree item"
wait_node forecast.go "tree item"
wait_node 'Code editor' document
read -r dx dy < <(cut -f4,5 <<< "$NODE")
shot first-look "$WIN"
# The caret blinks at the start of the first line.
compare_ref first-look "$((dx + 40)),$dy $((dx + 80)),$((dy + 24))"
stop_tolva
check "a sanitizer report" sanitizer_clean
