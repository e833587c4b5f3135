#!/usr/bin/env bash
# Installs what is missing, builds the program's own targets (pantegra, the plug-ins, the
# satellites, devsim; no tests or benchmarks) and starts Pantegra against the build tree's
# plug-in registrations.
#
#   scripts/run.sh [ARGS...]         on the machine's serial ports
#   scripts/run.sh --demo [ARGS...]  on simulated devices: devsim runs a simulator of every
#                                    device family built, on a ports folder of its own, until
#                                    the program exits. Commands typed into this terminal go
#                                    to devsim (see `devsim --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
if [ "${1:-}" = "--demo" ]; then
    demo=1
    shift
fi

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pantegra_programs

bin=$PWD/build/default/bin
export PANTEGRA_HKLM="${PANTEGRA_HKLM:-$PWD/build/default/etc/pantegra/HKLM.reg}"

if [ "$demo" -eq 0 ]; then
    exec "$bin/pantegra" "$@"
fi

# The simulators of each device family, by the plug-in that drives it, in the order their
# ports are numbered from COM3.
family_simulators=(
    "PanTegra-Tolvane.so:keysystem-modbus:demo=1 keysystem-legacy:demo=1"
    "PanTegra-QV4HD.so:validator validator-kg"
    "PanTegra-TQ3-MDB.so:mdb-interface"
    "PanTegra-Tallivon.so:datakey"
)
simulators=()
for family in "${family_simulators[@]}"; do
    if [ -e "$bin/${family%%:*}" ]; then
        read -r -a names <<<"${family#*:}"
        simulators+=("${names[@]}")
    fi
done
if [ ${#simulators[@]} -eq 0 ]; then
    echo "run.sh: no device plug-in was built; nothing to simulate" >&2
    exit 1
fi

ports=$(mktemp -d "${TMPDIR:-/tmp}/pantegra-demo.XXXXXX")
args=()
number=3
for name in "${simulators[@]}"; do
    args+=("COM$number=$name")
    number=$((number + 1))
done

# devsim reads this terminal's input; the program has no use for it.
exec 3<&0
"$bin/devsim" --ports "$ports" "${args[@]}" <&3 &
devsim_pid=$!
stop_devsim() {
    if kill -0 "$devsim_pid" 2>/dev/null; then
        kill -TERM "$devsim_pid" 2>/dev/null || true
        wait "$devsim_pid" 2>/dev/null || true
    fi
    rm -rf "$ports"
}
trap stop_devsim EXIT
trap 'exit 130' INT TERM

# The program lists the ports once, at its start: wait for every simulated port.
for ((i = 0; i < 100; i++)); do
    ready=1
    for ((n = 3; n < number; n++)); do
        [ -e "$ports/COM$n" ] || ready=0
    done
    [ "$ready" -eq 1 ] && break
    if ! kill -0 "$devsim_pid" 2>/dev/null; then
        echo "run.sh: devsim stopped before its ports were ready" >&2
        exit 1
    fi
    sleep 0.1
done

# The change-giver is a removable disk: a folder labelled as its disk, holding a new image.
volumes=$ports/volumes
if [ -e "$bin/PanTegra-Cambiora.so" ]; then
    mkdir -p "$volumes/Velmora"
    python3 plugins/changegiver/tests/scripts/new_image.py "$volumes/Velmora/Config.KG6"
fi

echo "Simulated devices in $ports; use File > New with \"Autodetect\"."
PANTEGRA_PORTS="$ports" PANTEGRA_VOLUMES="$volumes" "$bin/pantegra" "$@" </dev/null
