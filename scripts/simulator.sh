# Shared by the scripts that run the tool against the module simulator; source it.

# start_simulator BUILD LINK [simulator options...]: starts the simulator with a stable link LINK
# to its pseudo-terminal, waits until it has printed its device (into LINK.out) and appends its
# process id to the array `background_pids`.
start_simulator() {
    local build="$1" link="$2"
    shift 2
    "$build/sim/qx40sim" --link "$link" "$@" >"$link.out" &
    background_pids+=($!)
    for _ in $(seq 100); do
        [[ -s "$link.out" ]] && return 0
        sleep 0.1
    done
    echo "simulator did not start" >&2
    return 1
}

# write_tool_settings CONFIG_HOME LINK: a settings store for the tool under CONFIG_HOME (use it as
# XDG_CONFIG_HOME) in which COM1 is LINK, selected at 9600 bits/s.
write_tool_settings() {
    mkdir -p "$1/qx40tool"
    cat >"$1/qx40tool/qx40tool.conf" <<CONF
[Config]
ComPort=0
Baudrate=5

[Ports]
COM1=$2
CONF
}
