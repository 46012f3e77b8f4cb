<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AcquisitionPanel</name>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>记录…</source>
        <translation>Record…</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>打开温度曲线窗口</source>
        <translation>Open the temperature trend window</translation>
    </message>
    <message>
        <source>记录到 CSV 文件</source>
        <translation>Record to a CSV file</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>温度记录</source>
        <translation>temperature-recording</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>按所选周期连续读取全部通道温度和模块温度</source>
        <translation>Reads all channel temperatures and the module temperature at the chosen period</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>正在记录到 %1</source>
        <translation>Recording to %1</translation>
    </message>
    <message>
        <source>选择 CSV 文件, 此后每次读取追加一行</source>
        <translation>Choose a CSV file; every reading then appends a row to it</translation>
    </message>
</context>
<context>
    <name>ApplyPlan</name>
    <message>
        <source>相同</source>
        <translation>Same</translation>
    </message>
    <message>
        <source>已写入并校验</source>
        <translation>Written and verified</translation>
    </message>
    <message>
        <source>已写入, 未回读</source>
        <translation>Written, not read back</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>未确认</source>
        <translation>Unconfirmed</translation>
    </message>
    <message>
        <source>未写入</source>
        <translation>Not written</translation>
    </message>
</context>
<context>
    <name>BaudRatePanel</name>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 is not supported</translation>
    </message>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Please select first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>读取</source>
        <comment>full caption</comment>
        <translation>Read the baud setting</translation>
    </message>
</context>
<context>
    <name>CalibrationDialog</name>
    <message>
        <source>参考温度应为 -204.7 到 3276.7 ℃ 的数</source>
        <translation>The reference temperature should be a number from -204.7 to 3276.7 ℃</translation>
    </message>
    <message>
        <source>允差应为不小于 0 的数</source>
        <translation>The tolerance should be a number not below 0</translation>
    </message>
    <message>
        <source>稳定判据的读数个数应为 2 到 %1 的整数</source>
        <translation>The stability criterion&apos;s number of readings should be a whole number from 2 to %1</translation>
    </message>
    <message>
        <source>稳定判据的波动范围应为不小于 0 的数</source>
        <translation>The stability criterion&apos;s spread should be a number not below 0</translation>
    </message>
    <message>
        <source>等待稳定的时限应为 1 到 %1 秒的整数</source>
        <translation>The time limit for settling should be a whole number of seconds from 1 to %1</translation>
    </message>
    <message>
        <source>通道校准</source>
        <translation>Channel calibration</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>参考温度(℃):</source>
        <translation>Reference (℃):</translation>
    </message>
    <message>
        <source>允差(±℃):</source>
        <translation>Tolerance (±℃):</translation>
    </message>
    <message>
        <source>稳定: 最近读数个数:</source>
        <translation>Stable: last readings:</translation>
    </message>
    <message>
        <source>极差不超过(℃):</source>
        <translation>Spread at most (℃):</translation>
    </message>
    <message>
        <source>等待稳定时限(秒):</source>
        <translation>Settling limit (s):</translation>
    </message>
    <message>
        <source>仅检查</source>
        <translation>Check only</translation>
    </message>
    <message>
        <source>检查并调整偏移值</source>
        <translation>Check and adjust offsets</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>读数(℃)</source>
        <translation>Reading (℃)</translation>
    </message>
    <message>
        <source>极差(℃)</source>
        <translation>Spread (℃)</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>误差(℃)</source>
        <translation>Error (℃)</translation>
    </message>
    <message>
        <source>校前读数(℃)</source>
        <translation>As found (℃)</translation>
    </message>
    <message>
        <source>校前误差(℃)</source>
        <translation>Found error (℃)</translation>
    </message>
    <message>
        <source>偏移值 校前 → 校后(℃)</source>
        <translation>Offset (℃)</translation>
    </message>
    <message>
        <source>校后读数(℃)</source>
        <translation>As left (℃)</translation>
    </message>
    <message>
        <source>校后误差(℃)</source>
        <translation>Left error (℃)</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>调整</source>
        <translation>Adjustment</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>总结论: %1</source>
        <translation>Overall verdict: %1</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CalibrationRunner</name>
    <message>
        <source>未选择通道</source>
        <translation>No channel selected</translation>
    </message>
    <message>
        <source>稳定判据的读数个数应为 2 到 %1</source>
        <translation>The stability criterion&apos;s number of readings should be 2 to %1</translation>
    </message>
    <message>
        <source>稳定判据的波动范围不能为负</source>
        <translation>The stability criterion&apos;s spread cannot be negative</translation>
    </message>
    <message>
        <source>等待稳定的时限应大于 0</source>
        <translation>The time limit for settling should be above 0</translation>
    </message>
    <message>
        <source>CH%1 的允差不能为负</source>
        <translation>CH%1&apos;s tolerance cannot be negative</translation>
    </message>
    <message>
        <source>CH%1 的参考温度超出范围</source>
        <translation>CH%1&apos;s reference temperature is out of range</translation>
    </message>
</context>
<context>
    <name>CalibrationTexts</name>
    <message>
        <source>读取模块配置</source>
        <translation>Reading the module&apos;s configuration</translation>
    </message>
    <message>
        <source>等待原始读数稳定</source>
        <translation>Waiting for the readings to settle</translation>
    </message>
    <message>
        <source>写入偏移值</source>
        <translation>Writing the offsets</translation>
    </message>
    <message>
        <source>回读偏移值</source>
        <translation>Reading the offsets back</translation>
    </message>
    <message>
        <source>等待校准后读数稳定</source>
        <translation>Waiting for the adjusted readings to settle</translation>
    </message>
    <message>
        <source>恢复原偏移值</source>
        <translation>Restoring the original offsets</translation>
    </message>
    <message>
        <source>未测量</source>
        <translation>not measured</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>stable</translation>
    </message>
    <message>
        <source>不稳定</source>
        <translation>unstable</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>fault</translation>
    </message>
    <message>
        <source>未改动</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>已写入并校验</source>
        <translation>Written and verified</translation>
    </message>
    <message>
        <source>超出偏移范围</source>
        <translation>Beyond the offset range</translation>
    </message>
    <message>
        <source>已恢复</source>
        <translation>Restored</translation>
    </message>
    <message>
        <source>已写入, 未校验</source>
        <translation>Written, not verified</translation>
    </message>
    <message>
        <source>模块未按预期响应偏移调整: 读数升高了 %1 °C, 已恢复原偏移值</source>
        <translation>The module did not respond to the offset adjustment as expected: the reading rose by %1 °C; the original offset is restored</translation>
    </message>
    <message>
        <source>模块未按预期响应偏移调整: 读数降低了 %1 °C, 已恢复原偏移值</source>
        <translation>The module did not respond to the offset adjustment as expected: the reading fell by %1 °C; the original offset is restored</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>请求失败</source>
        <translation>Request failed</translation>
    </message>
</context>
<context>
    <name>CommissioningRecord</name>
    <message>
        <source>未读取</source>
        <translation>Not read</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>不稳定</source>
        <translation>Unstable</translation>
    </message>
    <message>
        <source>超出偏移范围, 偏移值未写入</source>
        <translation>Beyond the offset range, offset not written</translation>
    </message>
    <message>
        <source>模块未按预期响应调整 (误差变化 %1 ℃), 已恢复校前偏移值</source>
        <translation>The module did not respond to the adjustment as expected (error changed by %1 ℃); the offset before calibration is restored</translation>
    </message>
    <message>
        <source>偏移值已写入但未经回读确认</source>
        <translation>Offset written but not confirmed by reading back</translation>
    </message>
    <message>
        <source>仅检查</source>
        <translation>Check only</translation>
    </message>
    <message>
        <source>检查并调整</source>
        <translation>Check and adjust</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>请求失败: %1</source>
        <translation>Request failed: %1</translation>
    </message>
    <message>
        <source>未测</source>
        <translation>Not measured</translation>
    </message>
    <message>
        <source>工具版本</source>
        <translation>Tool version</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>客户</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>机柜</source>
        <translation>Cabinet</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>技术员</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>环境温度(℃)</source>
        <translation>Ambient temperature (℃)</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>参考仪器</source>
        <translation>Reference instrument</translation>
    </message>
    <message>
        <source>厂家/型号</source>
        <translation>Maker/model</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>证书编号</source>
        <translation>Certificate number</translation>
    </message>
    <message>
        <source>有效期至</source>
        <translation>Valid until</translation>
    </message>
    <message>
        <source>通道校准</source>
        <translation>Channel calibration</translation>
    </message>
    <message>
        <source>方式</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>稳定判据</source>
        <translation>Stability criterion</translation>
    </message>
    <message>
        <source>最近 %1 次读数极差 ≤ %2 ℃</source>
        <translation>spread of the last %1 readings ≤ %2 ℃</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>End</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>参考值(℃)</source>
        <translation>Reference (℃)</translation>
    </message>
    <message>
        <source>允差(±℃)</source>
        <translation>Tolerance (±℃)</translation>
    </message>
    <message>
        <source>校前</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>偏移值(℃)</source>
        <translation>Offset (℃)</translation>
    </message>
    <message>
        <source>校后</source>
        <translation>After</translation>
    </message>
    <message>
        <source>读数</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>误差</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>总结论</source>
        <translation>Overall verdict</translation>
    </message>
    <message>
        <source>最近一次写入配置</source>
        <translation>Last profile written</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>配置值</source>
        <translation>Profile&apos;s value</translation>
    </message>
    <message>
        <source>回读值</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>全部字段与配置相同, 未写入</source>
        <translation>Every field matched the profile, nothing written</translation>
    </message>
    <message>
        <source>未列出的字段与配置相同</source>
        <translation>The fields not listed matched the profile</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>签字</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>技术员签字</source>
        <translation>Technician&apos;s signature</translation>
    </message>
    <message>
        <source>客户签字</source>
        <translation>Customer&apos;s signature</translation>
    </message>
    <message>
        <source>通道校准记录</source>
        <translation>Channel calibration record</translation>
    </message>
    <message>
        <source>模块调试记录</source>
        <translation>Module commissioning record</translation>
    </message>
    <message>
        <source>第 %1 页 / 共 %2 页</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Notes</translation>
    </message>
</context>
<context>
    <name>CsvRecorder</name>
    <message>
        <source>无法打开记录文件 %1: %2</source>
        <translation>Cannot open the recording %1: %2</translation>
    </message>
    <message>
        <source>文件 %1 不是温度记录文件(首行不是 %2), 未写入</source>
        <translation>The file %1 is no temperature recording (its first line is not %2); nothing written</translation>
    </message>
    <message>
        <source>无法创建记录文件 %1: %2</source>
        <translation>Cannot create the recording %1: %2</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1: %2</source>
        <translation>Cannot write the recording %1: %2</translation>
    </message>
    <message>
        <source>文件已被删除或替换</source>
        <translation>the file was deleted or replaced</translation>
    </message>
    <message>
        <source>写入记录文件 %1 失败: %2, 记录已停止</source>
        <translation>Writing the recording %1 failed: %2; recording stopped</translation>
    </message>
</context>
<context>
    <name>CsvRow</name>
    <message>
        <source>CH%1 错误</source>
        <translation>CH%1 fault</translation>
    </message>
    <message>
        <source>CH%1 无应答</source>
        <translation>CH%1 no reply</translation>
    </message>
    <message>
        <source>通道温度无应答</source>
        <translation>channel temperatures no reply</translation>
    </message>
    <message>
        <source>模块温度错误</source>
        <translation>module temperature fault</translation>
    </message>
    <message>
        <source>模块温度无应答</source>
        <translation>module temperature no reply</translation>
    </message>
    <message>
        <source>标记: </source>
        <translation>marker: </translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>pause</translation>
    </message>
</context>
<context>
    <name>Ctl</name>
    <message>
        <source>端口号, 与窗口列出的相同 (默认 COM1)</source>
        <translation>port number, as the window lists them (default COM1)</translation>
    </message>
    <message>
        <source>串口设备本身, 代替端口号</source>
        <translation>the serial device itself, instead of a port number</translation>
    </message>
    <message>
        <source>线路速率, bit/s (默认 9600)</source>
        <translation>line rate, bit/s (default 9600)</translation>
    </message>
    <message>
        <source>每个应答从发送起的等待时间, ms (默认: 请求队列的期限)</source>
        <translation>how long to wait for each reply from its send, ms (default: the request queue&apos;s deadline)</translation>
    </message>
    <message>
        <source>每个结果一个 JSON 对象, 供脚本使用</source>
        <translation>one JSON object per result, for scripts</translation>
    </message>
    <message>
        <source>每帧以十六进制输出到 stderr, 与监视框相同</source>
        <translation>every frame in hex on stderr, as in the monitor box</translation>
    </message>
    <message>
        <source>本帮助</source>
        <translation>this help</translation>
    </message>
    <message>
        <source>程序版本</source>
        <translation>the program&apos;s version</translation>
    </message>
    <message>
        <source>每 SECONDS 秒重复读取, 直到停止</source>
        <translation>read again every SECONDS seconds until stopped</translation>
    </message>
    <message>
        <source>与 --watch 同用: N 轮后停止</source>
        <translation>with --watch: stop after N rounds</translation>
    </message>
    <message>
        <source>每轮温度追加到 FILE, 与窗口的记录相同</source>
        <translation>append each round&apos;s temperatures to FILE, as the window records them</translation>
    </message>
    <message>
        <source>要查找的端口, 如 1-16 或 1,3,5-8 (默认 1-16)</source>
        <translation>the ports to search, e.g. 1-16 or 1,3,5-8 (default 1-16)</translation>
    </message>
    <message>
        <source>要尝试的波特率, 如 9600,19200 (默认全部)</source>
        <translation>the baud rates to try, e.g. 9600,19200 (default all)</translation>
    </message>
    <message>
        <source>站地址也写入 (或比较)</source>
        <translation>write (or compare) the station address too</translation>
    </message>
    <message>
        <source>波特率设置也写入 (或比较)</source>
        <translation>write (or compare) the baud setting too</translation>
    </message>
    <message>
        <source>列出写入, 不发送</source>
        <translation>list the writes, send nothing</translation>
    </message>
    <message>
        <source>输出的语言: zh 中文, en 英文 (默认: 设置文件的 [Config] Language, 否则系统的语言环境)</source>
        <translation>the language of the output: zh Chinese, en English (default: the settings file&apos;s [Config] Language, else the system&apos;s locale)</translation>
    </message>
    <message>
        <source>缺少参数: %1</source>
        <translation>missing arguments: %1</translation>
    </message>
    <message>
        <source>多余的参数 %1 (应为 %2)</source>
        <translation>unexpected argument %1 (expected %2)</translation>
    </message>
    <message>
        <source>通道 %1 不是 1 到 %2</source>
        <translation>channel %1 is not 1 to %2</translation>
    </message>
    <message>
        <source>类型 %1 不是 %2 之一</source>
        <translation>type %1 is not one of %2</translation>
    </message>
    <message>
        <source>偏移值 %1 不是 -3276.8 到 3276.7 之间的数</source>
        <translation>offset %1 is not a number from -3276.8 to 3276.7</translation>
    </message>
    <message>
        <source>波特率 %1 不在模块的列表中 (%2)</source>
        <translation>baud rate %1 is not in the module&apos;s list (%2)</translation>
    </message>
    <message>
        <source>%1 需要 %2 个值, 每通道一个: %3 个参数, 或一个以逗号分隔的列表; 得到 %4</source>
        <translation>%1 needs %2 values, one per channel: %3 arguments, or one list separated by commas; got %4</translation>
    </message>
    <message>
        <source>无参数</source>
        <translation>no arguments</translation>
    </message>
    <message>
        <source>%1 不是可读取的部分 (%2)</source>
        <translation>%1 is not a part that can be read (%2)</translation>
    </message>
    <message>
        <source>站地址 %1 不是 0 到 65535 之间的数</source>
        <translation>station address %1 is not a number from 0 to 65535</translation>
    </message>
    <message>
        <source>波特率 %1 在模块的列表中, 但从不设给模块</source>
        <translation>baud rate %1 is in the module&apos;s list but is never set on the module</translation>
    </message>
    <message>
        <source>配置文件名为空</source>
        <translation>the profile&apos;s file name is empty</translation>
    </message>
    <message>
        <source>%1 不是请求: 至少两个十六进制字节, 如 &quot;00 03 00 28 00 01&quot; (CRC 自动添加)</source>
        <translation>%1 is no request: at least two hex bytes, e.g. &quot;00 03 00 28 00 01&quot; (the CRC is added)</translation>
    </message>
    <message>
        <source>端口号及其设备</source>
        <translation>the port numbers and their devices</translation>
    </message>
    <message>
        <source>查找模块; 进度输出到 stderr, 找到的端口和波特率输出到 stdout</source>
        <translation>search for the module; progress on stderr, the port and baud rate found on stdout</translation>
    </message>
    <message>
        <source>读取并解码; --watch SECONDS 重复 (--count N), --csv FILE 记录</source>
        <translation>read and decode; --watch SECONDS repeats (--count N), --csv FILE records</translation>
    </message>
    <message>
        <source>设置一个通道的热电偶类型</source>
        <translation>set one channel&apos;s thermocouple type</translation>
    </message>
    <message>
        <source>设置全部八个类型</source>
        <translation>set all eight types</translation>
    </message>
    <message>
        <source>设置一个通道的偏移值, 单位度</source>
        <translation>set one channel&apos;s offset, in degrees</translation>
    </message>
    <message>
        <source>设置全部八个偏移值</source>
        <translation>set all eight offsets</translation>
    </message>
    <message>
        <source>设置站地址 (0 到 65535)</source>
        <translation>set the station address (0 to 65535)</translation>
    </message>
    <message>
        <source>设置模块的波特率 (此后以 RATE 应答)</source>
        <translation>set the module&apos;s baud rate (it then answers at RATE)</translation>
    </message>
    <message>
        <source>将模块的配置保存为配置文件</source>
        <translation>save the module&apos;s configuration as a profile</translation>
    </message>
    <message>
        <source>将配置写入模块并回读校验</source>
        <translation>write a profile to the module and verify by reading back</translation>
    </message>
    <message>
        <source>列出模块与配置的不同之处 (默认比较写入配置所写的类型和偏移值)</source>
        <translation>list where the module differs from a profile (by default the types and offsets that applying the profile writes)</translation>
    </message>
    <message>
        <source>发送一个请求 (加上 CRC), 以十六进制输出应答</source>
        <translation>send one request (the CRC added), print the reply in hex</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 给了两次</source>
        <translation>%1 given twice</translation>
    </message>
    <message>
        <source>%1 不带值</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>%1 需要一个值 (%2)</source>
        <translation>%1 needs a value (%2)</translation>
    </message>
    <message>
        <source>端口 %1 不是 COM1 到 COM%2</source>
        <translation>port %1 is not COM1 to COM%2</translation>
    </message>
    <message>
        <source>端口列表 %1: %2 不是 1 到 %3 的端口或端口范围</source>
        <translation>port list %1: %2 is not a port or range of ports from 1 to %3</translation>
    </message>
    <message>
        <source>--port 与 --device 重复指定线路: 只给其一</source>
        <translation>--port and --device both name the line: give only one</translation>
    </message>
    <message>
        <source>--device 需要设备路径</source>
        <translation>--device needs a device path</translation>
    </message>
    <message>
        <source>串口不支持波特率 %1</source>
        <translation>the serial port does not support baud rate %1</translation>
    </message>
    <message>
        <source>超时 %1 不是 1 到 %2 之间的整数毫秒</source>
        <translation>timeout %1 is not a whole number of milliseconds from 1 to %2</translation>
    </message>
    <message>
        <source>重复周期 %1 不是大于 0、至多 %2 的秒数</source>
        <translation>period %1 is not a number of seconds above 0 and at most %2</translation>
    </message>
    <message>
        <source>次数 %1 不是从 1 起的整数</source>
        <translation>count %1 is not a whole number from 1 up</translation>
    </message>
    <message>
        <source>--count 需要 --watch</source>
        <translation>--count needs --watch</translation>
    </message>
    <message>
        <source>--csv 记录温度: 用于 read temps、read module 或 read all, 并需要文件名</source>
        <translation>--csv records temperatures: it goes with read temps, read module or read all, and needs a file name</translation>
    </message>
    <message>
        <source>--ports 与 --device 重复指定线路: 只给其一</source>
        <translation>--ports and --device both name the line: give only one</translation>
    </message>
    <message>
        <source>语言 %1 不是 zh 或 en</source>
        <translation>language %1 is not zh or en</translation>
    </message>
    <message>
        <source>未给出命令 (%1)</source>
        <translation>no command given (%1)</translation>
    </message>
    <message>
        <source>未知命令 %1 (%2)</source>
        <translation>unknown command %1 (%2)</translation>
    </message>
    <message>
        <source>%1 需要以下之一: %2</source>
        <translation>%1 needs one of: %2</translation>
    </message>
    <message>
        <source>--%1 不能用于 %2</source>
        <translation>--%1 does not go with %2</translation>
    </message>
    <message>
        <source>用法: qx40ctl [选项] 命令 [参数]
命令行上的 QX40-K 模块: 窗口的请求、解码、查找和配置文件,
供脚本、测试台和生产线使用。

命令:
</source>
        <translation>Usage: qx40ctl [options] command [arguments]
The QX40-K module on the command line: the window&apos;s requests, decoding, search and profiles,
for scripts, test benches and production lines.

Commands:
</translation>
    </message>
    <message>
        <source>选项:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>退出码: 0 完成; 1 用法或数值错误 (未发送); 2 串口无法打开;
3 无应答或异常应答; 4 校验失败 (回读不符或无法回读)。
详见 qx40ctl(1)。</source>
        <translation>Exit codes: 0 done; 1 wrong usage or value (nothing sent); 2 the port cannot be opened;
3 no reply or an exception reply; 4 verification failed (read-back differs or cannot be read).
See qx40ctl(1).</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>时间: </source>
        <translation>Time: </translation>
    </message>
    <message>
        <source>模块已与配置相同</source>
        <translation>The module already matches the profile</translation>
    </message>
    <message>
        <source>未比较: </source>
        <translation>Not compared: </translation>
    </message>
    <message>
        <source>%1 没有对应的串口设备 (qx40ctl ports 列出串口)</source>
        <translation>%1 names no serial device (qx40ctl ports lists the ports)</translation>
    </message>
    <message>
        <source>设备 %1 不存在</source>
        <translation>device %1 does not exist</translation>
    </message>
    <message>
        <source>%1 不是串口</source>
        <translation>%1 is not a serial port</translation>
    </message>
    <message>
        <source>%1 已被其他程序占用</source>
        <translation>%1 is held by another program</translation>
    </message>
    <message>
        <source>%1 无法打开或设置</source>
        <translation>%1 cannot be opened or set up</translation>
    </message>
    <message>
        <source>%1: %2 ms 内无应答 (%3, %4 bit/s)</source>
        <translation>%1: no reply within %2 ms (%3, %4 bit/s)</translation>
    </message>
    <message>
        <source>%1: 应答无法对应 (%2, %3 bit/s): 一次接收中有多个应答</source>
        <translation>%1: reply cannot be matched (%2, %3 bit/s): several replies in one burst</translation>
    </message>
    <message>
        <source>%1: 异常应答 %2</source>
        <translation>%1: exception reply %2</translation>
    </message>
    <message>
        <source>已中断: %1: %2</source>
        <translation>Interrupted: %1: %2</translation>
    </message>
    <message>
        <source>没有可以打开的串口</source>
        <translation>No serial port that can be opened</translation>
    </message>
    <message>
        <source>没有模块应答</source>
        <translation>No module answered</translation>
    </message>
    <message>
        <source>模块此后以 %1 bit/s 应答, 串口不支持此速率: 未校验</source>
        <translation>The module now answers at %1 bit/s, a rate the serial port does not support: not verified</translation>
    </message>
    <message>
        <source>回读为 %1 = %2, 而非 %3</source>
        <translation>read back %1 = %2, not %3</translation>
    </message>
    <message>
        <source>模块的 %1 没有配置文件能保存的值</source>
        <translation>the module&apos;s %1 has no value a profile can hold</translation>
    </message>
    <message>
        <source>配置已保存: %1</source>
        <translation>Profile saved: %1</translation>
    </message>
    <message>
        <source>%1: 串口不支持波特率 %2, 无法以此速率校验模块: 请去掉 --with-baud</source>
        <translation>%1: the serial port does not support baud rate %2, so the module cannot be verified at that rate: leave out --with-baud</translation>
    </message>
    <message>
        <source>模块已与配置相同, 未写入</source>
        <translation>The module already matches the profile, nothing written</translation>
    </message>
    <message>
        <source>qx40ctl --help 列出命令和选项。</source>
        <translation>qx40ctl --help lists the commands and options.</translation>
    </message>
    <message>
        <source>qx40ctl: 无法监视信号</source>
        <translation>qx40ctl: cannot watch for signals</translation>
    </message>
    <message>
        <source>qx40ctl: 串口不支持波特率 %1</source>
        <translation>qx40ctl: the serial port does not support baud rate %1</translation>
    </message>
    <message>
        <source>模块应答</source>
        <translation>module answered</translation>
    </message>
    <message>
        <source>参考温度, °C, 一位小数 (calibrate 必需)</source>
        <translation>the reference temperature, °C, one decimal (needed by calibrate)</translation>
    </message>
    <message>
        <source>要校准的通道, 如 1-8 或 1,3,5 (默认 1-8)</source>
        <translation>the channels to calibrate, e.g. 1-8 or 1,3,5 (default 1-8)</translation>
    </message>
    <message>
        <source>允差 ±DEG °C (默认 1.0)</source>
        <translation>the tolerance ±DEG °C (default 1.0)</translation>
    </message>
    <message>
        <source>稳定判据: 最近的读数最多相差 DEG °C (默认 0.2)</source>
        <translation>stability criterion: the latest readings differ by at most DEG °C (default 0.2)</translation>
    </message>
    <message>
        <source>稳定判据: 最近 N 个读数 (默认 10)</source>
        <translation>stability criterion: the latest N readings (default 10)</translation>
    </message>
    <message>
        <source>每次等待稳定的时限, 秒 (默认 120); 未稳定的通道为 &quot;不稳定&quot;</source>
        <translation>the time limit of each wait for stability, seconds (default 120); a channel that does not settle is &quot;unstable&quot;</translation>
    </message>
    <message>
        <source>校准偏移值: 写入、回读并测量校准后读数 (默认只检查)</source>
        <translation>trim the offsets: write, read back and measure the adjusted readings (by default only check)</translation>
    </message>
    <message>
        <source>对照参考温度检查各通道 (--adjust: 并校准偏移值); 每通道一行</source>
        <translation>check each channel against a reference temperature (--adjust: trim the offsets too); one line per channel</translation>
    </message>
    <message>
        <source>通道列表 %1: %2 不是 1 到 %3 的通道或通道范围</source>
        <translation>channel list %1: %2 is not a channel or range of channels from 1 to %3</translation>
    </message>
    <message>
        <source>--%1 %2 不是 %3 到 %4 之间、最多一位小数的度数</source>
        <translation>--%1 %2 is not a number of degrees from %3 to %4 with at most one decimal place</translation>
    </message>
    <message>
        <source>calibrate 需要 --reference DEG</source>
        <translation>calibrate needs --reference DEG</translation>
    </message>
    <message>
        <source>--stable-count %1 不是 2 到 %2 的整数</source>
        <translation>--stable-count %1 is not a whole number from 2 to %2</translation>
    </message>
    <message>
        <source>--settle-timeout %1 不是大于 0、至多 %2 的秒数</source>
        <translation>--settle-timeout %1 is not a number of seconds above 0 and at most %2</translation>
    </message>
    <message>
        <source>%1 %2 (误差 %3) %4</source>
        <translation>%1 %2 (error %3) %4</translation>
    </message>
    <message>
        <source>参考 %1</source>
        <translation>reference %1</translation>
    </message>
    <message>
        <source>原始</source>
        <translation>original</translation>
    </message>
    <message>
        <source>偏移 %1</source>
        <translation>offset %1</translation>
    </message>
    <message>
        <source>偏移 %1 → %2 %3</source>
        <translation>offset %1 → %2 %3</translation>
    </message>
    <message>
        <source>校准后</source>
        <translation>adjusted</translation>
    </message>
    <message>
        <source>结果: %1</source>
        <translation>result: %1</translation>
    </message>
    <message>
        <source>校准记录写入 FILE (.pdf, 或 .html), 数据写入同名 .json</source>
        <translation>write the calibration record to FILE (.pdf, or .html), its data to a .json of the same name</translation>
    </message>
    <message>
        <source>校准记录的语言 (默认 zh)</source>
        <translation>the calibration record&apos;s language (default zh)</translation>
    </message>
    <message>
        <source>--record 需要文件名</source>
        <translation>--record needs a file name</translation>
    </message>
    <message>
        <source>--record-language %1 不是 zh 或 en</source>
        <translation>--record-language %1 is not zh or en</translation>
    </message>
    <message>
        <source>--record-language 需要 --record</source>
        <translation>--record-language needs --record</translation>
    </message>
    <message>
        <source>无法写入报告 %1: %2</source>
        <translation>Cannot write the report %1: %2</translation>
    </message>
</context>
<context>
    <name>DevicePanel</name>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temperatures (℃)</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>传感器类型设置</source>
        <translation>Sensor types</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>连续读取</source>
        <translation>Continuous reading</translation>
    </message>
    <message>
        <source>模块配置</source>
        <translation>Module profile</translation>
    </message>
</context>
<context>
    <name>Messenger</name>
    <message>
        <source>温度测试仪数据读</source>
        <translation>Temperature Tester Data Reader</translation>
    </message>
</context>
<context>
    <name>ModuleMap</name>
    <message>
        <source>站地址</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>传感器类型</source>
        <translation>Sensor type</translation>
    </message>
    <message>
        <source>偏移值</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>波特率设置</source>
        <translation>Baud setting</translation>
    </message>
    <message>
        <source>偏移值(℃)</source>
        <translation>Offset (℃)</translation>
    </message>
    <message>
        <source>温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>模块温度(℃)</source>
        <translation>Module temperature (℃)</translation>
    </message>
</context>
<context>
    <name>ModuleTemperaturePanel</name>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>MonitorBox</name>
    <message>
        <source>显示时间</source>
        <translation>Show time</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>无法保存 %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
</context>
<context>
    <name>OffsetPanel</name>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>设置范围为(-12.8~12.7)</source>
        <translation>Range -12.8 to 12.7</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>偏移值无效!</source>
        <translation>Invalid offset!</translation>
    </message>
</context>
<context>
    <name>Poller</name>
    <message>
        <source>秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>%1已读取 %2 次, 无应答 %3 次, 实际周期 %4</source>
        <translation>%1%2 polls read, %3 without reply, actual period %4</translation>
    </message>
    <message>
        <source>已停止, </source>
        <translation>Stopped, </translation>
    </message>
</context>
<context>
    <name>PortPanel</name>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 is not supported</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Auto
search</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the port first</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>无法读取设置文件 %1: 端口固定与上次的选择未能恢复</source>
        <translation>Cannot read the settings file %1: the pinned ports and the last selections were not restored</translation>
    </message>
    <message>
        <source>无法保存设置文件 %1: 本次的选择下次启动时不会恢复</source>
        <translation>Cannot save the settings file %1: these selections will not be restored at the next start</translation>
    </message>
</context>
<context>
    <name>PortReport</name>
    <message>
        <source>连接超时: </source>
        <translation>Connection timed out: </translation>
    </message>
    <message>
        <source>连接被拒绝: </source>
        <translation>Connection refused: </translation>
    </message>
    <message>
        <source>找不到主机: </source>
        <translation>Host not found: </translation>
    </message>
    <message>
        <source>无法连接: </source>
        <translation>Cannot connect: </translation>
    </message>
    <message>
        <source>网络连接已断开: </source>
        <translation>Network connection lost: </translation>
    </message>
    <message>
        <source>设备服务器不支持 RFC 2217: </source>
        <translation>Device server does not support RFC 2217: </translation>
    </message>
    <message>
        <source>串口已断开: </source>
        <translation>Serial port disconnected: </translation>
    </message>
    <message>
        <source>%1 为透明 TCP 连接: 波特率由设备服务器设定, 所选波特率不起作用</source>
        <translation>%1 is a transparent TCP connection: the device server sets the baud rate, the rate chosen has no effect</translation>
    </message>
    <message>
        <source>无权限打开 %1: 请将当前用户加入 dialout 组后重新登录</source>
        <translation>No permission to open %1: add the current user to the dialout group, then log in again</translation>
    </message>
    <message>
        <source>没有这个串口</source>
        <translation>no such serial port</translation>
    </message>
    <message>
        <source>设备 %1 不存在</source>
        <translation>device %1 does not exist</translation>
    </message>
    <message>
        <source>%1 已被其他程序占用</source>
        <translation>%1 is held by another program</translation>
    </message>
    <message>
        <source>不支持波特率 %1</source>
        <translation>baud rate %1 is not supported</translation>
    </message>
    <message>
        <source>%1 不是串口</source>
        <translation>%1 is not a serial port</translation>
    </message>
    <message>
        <source>%1 无法打开或设置</source>
        <translation>%1 cannot be opened or set up</translation>
    </message>
    <message>
        <source>打开 COM%1 失败: %2</source>
        <translation>Opening COM%1 failed: %2</translation>
    </message>
</context>
<context>
    <name>ProfileApplier</name>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>应答无法对应</source>
        <translation>reply cannot be matched</translation>
    </message>
    <message>
        <source>异常应答 </source>
        <translation>exception reply </translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>读取模块配置失败, 未写入: </source>
        <translation>Reading the module&apos;s configuration failed, nothing written: </translation>
    </message>
    <message>
        <source>写入中止于 </source>
        <translation>Writing stopped at </translation>
    </message>
    <message>
        <source>回读失败: </source>
        <translation>Read-back failed: </translation>
    </message>
    <message>
        <source>模块已与配置相同, 未写入</source>
        <translation>The module already matches the profile, nothing written</translation>
    </message>
    <message>
        <source>配置已写入并校验</source>
        <translation>Profile written and verified</translation>
    </message>
    <message>
        <source>%1: %2 → %3, 回读 %4, %5</source>
        <translation>%1: %2 → %3, read back %4, %5</translation>
    </message>
</context>
<context>
    <name>ProfileDialogs</name>
    <message>
        <source>模块配置 (*.qx40.json);;所有文件 (*)</source>
        <translation>Module profiles (*.qx40.json);;All files (*)</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>HTML 文件 (*.html)</source>
        <translation>HTML files (*.html)</translation>
    </message>
    <message>
        <source>%1: 模块已与配置相同 (%2)</source>
        <translation>%1: the module already matches the profile (%2)</translation>
    </message>
    <message>
        <source>同时写入%1%2</source>
        <translation>Also write %1%2</translation>
    </message>
    <message>
        <source>选择要写入的配置文件</source>
        <translation>Choose the profile to write</translation>
    </message>
    <message>
        <source>保存配置文件</source>
        <translation>Save the profile</translation>
    </message>
    <message>
        <source>保存调试记录</source>
        <translation>Save the commissioning record</translation>
    </message>
    <message>
        <source>备注 (Ctrl+Enter 确定):</source>
        <translation>Note (Ctrl+Enter to accept):</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>写入配置</source>
        <translation>Write profile</translation>
    </message>
    <message>
        <source>配置文件: </source>
        <translation>Profile: </translation>
    </message>
    <message>
        <source>注意: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>传感器类型和偏移值: 模块已与配置相同</source>
        <translation>Sensor types and offsets: the module already matches the profile</translation>
    </message>
    <message>
        <source>将写入 (模块当前值 → 配置值):</source>
        <translation>To be written (module&apos;s value → profile&apos;s value):</translation>
    </message>
    <message>
        <source> (最后写入; 此后模块只以新波特率应答)</source>
        <translation> (written last; the module then answers at the new rate only)</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>写入配置结果</source>
        <translation>Profile write result</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>模块原值</source>
        <translation>Module&apos;s value</translation>
    </message>
    <message>
        <source>配置值</source>
        <translation>Profile&apos;s value</translation>
    </message>
    <message>
        <source>回读值</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>波特率已更改</source>
        <translation>Baud rate changed</translation>
    </message>
    <message>
        <source>模块的波特率已设为 %1, 此后只以 %1 bit/s 应答。
是否以 %1 bit/s 重新打开串口并回读校验?</source>
        <translation>The module&apos;s baud rate is now %1; it answers at %1 bit/s only from now on.
Reopen the port at %1 bit/s and verify by reading back?</translation>
    </message>
    <message>
        <source>重新打开</source>
        <translation>Reopen</translation>
    </message>
    <message>
        <source>暂不</source>
        <translation>Not now</translation>
    </message>
</context>
<context>
    <name>ProfileJson</name>
    <message>
        <source>缺失</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>配置文件无效, 以下字段无效或缺失: </source>
        <translation>Invalid profile, these fields are invalid or missing: </translation>
    </message>
    <message>
        <source>应为 0 到 65535 的整数</source>
        <translation>should be a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>不是模块可设置的波特率</source>
        <translation>is not a baud rate the module can be set to</translation>
    </message>
    <message>
        <source>应为 %1 之一</source>
        <translation>should be one of %1</translation>
    </message>
    <message>
        <source>应为数字</source>
        <translation>should be a number</translation>
    </message>
    <message>
        <source>最多一位小数</source>
        <translation>at most one decimal place</translation>
    </message>
    <message>
        <source>超出寄存器范围 -3276.8 到 3276.7</source>
        <translation>outside the register&apos;s range -3276.8 to 3276.7</translation>
    </message>
    <message>
        <source>%1 为 %2, 超出建议范围 -12.8~12.7</source>
        <translation>%1 is %2, outside the advised range -12.8 to 12.7</translation>
    </message>
    <message>
        <source>应为 %1 个元素的数组</source>
        <translation>should be an array of %1 elements</translation>
    </message>
    <message>
        <source>应为字符串</source>
        <translation>should be a string</translation>
    </message>
    <message>
        <source>应为 ISO 8601 时间</source>
        <translation>should be an ISO 8601 time</translation>
    </message>
    <message>
        <source>配置文件过大(超过 1 MiB), 不是配置文件</source>
        <translation>The file is too large (over 1 MiB) to be a profile</translation>
    </message>
    <message>
        <source>配置文件为空</source>
        <translation>The profile is empty</translation>
    </message>
    <message>
        <source>配置文件不是有效的 JSON(第 %1 字节处: %2)</source>
        <translation>The profile is not valid JSON (at byte %1: %2)</translation>
    </message>
    <message>
        <source>配置文件不是 JSON 对象</source>
        <translation>The profile is not a JSON object</translation>
    </message>
    <message>
        <source>配置文件格式 %1 比本工具能读取的格式 %2 新, 请使用新版本的工具</source>
        <translation>Profile format %1 is newer than format %2, the newest this tool reads: use a newer version of the tool</translation>
    </message>
    <message>
        <source>应为 %1</source>
        <translation>should be %1</translation>
    </message>
    <message>
        <source>未知字段 %1 已忽略</source>
        <translation>Unknown field %1 ignored</translation>
    </message>
    <message>
        <source>配置文件格式 %1 早于 %2, 以下字段取默认值: %3</source>
        <translation>Profile format %1 is older than %2, these fields take their defaults: %3</translation>
    </message>
    <message>
        <source>无法打开配置文件 %1: %2</source>
        <translation>Cannot open the profile %1: %2</translation>
    </message>
    <message>
        <source>无法创建配置文件 %1: %2</source>
        <translation>Cannot create the profile %1: %2</translation>
    </message>
    <message>
        <source>无法写入配置文件 %1: %2</source>
        <translation>Cannot write the profile %1: %2</translation>
    </message>
</context>
<context>
    <name>ProfilePanel</name>
    <message>
        <source>读取配置</source>
        <translation>Read profile</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>写入配置…</source>
        <translation>Apply…</translation>
    </message>
    <message>
        <source>报告…</source>
        <translation>Report…</translation>
    </message>
    <message>
        <source>校准…</source>
        <translation>Calibrate…</translation>
    </message>
    <message>
        <source>模块配置</source>
        <translation>Module profile</translation>
    </message>
    <message>
        <source>读取配置失败: </source>
        <translation>Reading the configuration failed: </translation>
    </message>
    <message>
        <source>读取配置失败, 未保存: </source>
        <translation>Reading the configuration failed, nothing saved: </translation>
    </message>
    <message>
        <source>读取模块失败, 未生成报告: </source>
        <translation>Reading the module failed, no report made: </translation>
    </message>
    <message>
        <source>无法保存配置, 以下字段没有读到可保存的值: </source>
        <translation>Cannot save the profile, these fields gave no value to save: </translation>
    </message>
    <message>
        <source>配置备注</source>
        <translation>Profile note</translation>
    </message>
    <message>
        <source>配置已保存: </source>
        <translation>Profile saved: </translation>
    </message>
    <message>
        <source>无法以 %1 bit/s 重新打开串口</source>
        <translation>Cannot reopen the port at %1 bit/s</translation>
    </message>
    <message>
        <source>报告备注</source>
        <translation>Report note</translation>
    </message>
    <message>
        <source>报告已保存: </source>
        <translation>Report saved: </translation>
    </message>
    <message>
        <source>写入配置…</source>
        <comment>full caption</comment>
        <translation>Write a profile to the module…</translation>
    </message>
</context>
<context>
    <name>RecordDocument</name>
    <message>
        <source>无法写入报告 %1: %2</source>
        <translation>Cannot write the report %1: %2</translation>
    </message>
    <message>
        <source>无法生成 PDF 报告 %1</source>
        <translation>Cannot make the PDF report %1</translation>
    </message>
    <message>
        <source>无法写入报告数据 %1: %2</source>
        <translation>Cannot write the report&apos;s data %1: %2</translation>
    </message>
</context>
<context>
    <name>RecordSheetDialog</name>
    <message>
        <source>报告信息</source>
        <translation>Report details</translation>
    </message>
    <message>
        <source>客户:</source>
        <translation>Customer:</translation>
    </message>
    <message>
        <source>项目:</source>
        <translation>Project:</translation>
    </message>
    <message>
        <source>机柜:</source>
        <translation>Cabinet:</translation>
    </message>
    <message>
        <source>位号:</source>
        <translation>Tag:</translation>
    </message>
    <message>
        <source>技术员:</source>
        <translation>Technician:</translation>
    </message>
    <message>
        <source>未测</source>
        <translation>Not measured</translation>
    </message>
    <message>
        <source>环境温度(℃):</source>
        <translation>Ambient temperature (℃):</translation>
    </message>
    <message>
        <source>参考仪器</source>
        <translation>Reference instrument</translation>
    </message>
    <message>
        <source>厂家/型号:</source>
        <translation>Maker/model:</translation>
    </message>
    <message>
        <source>序列号:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>证书编号:</source>
        <translation>Certificate number:</translation>
    </message>
    <message>
        <source>有效期至:</source>
        <translation>Valid until:</translation>
    </message>
    <message>
        <source>通道位号 (可不填)</source>
        <translation>Channel tags (optional)</translation>
    </message>
    <message>
        <source>报告语言:</source>
        <translation>Report language:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>环境温度应为数字, 或留空</source>
        <translation>The ambient temperature should be a number, or left empty</translation>
    </message>
</context>
<context>
    <name>RecordingExport</name>
    <message>
        <source>无法写入数据文件 %1: %2</source>
        <translation>Cannot write the data file %1: %2</translation>
    </message>
</context>
<context>
    <name>RecordingLoader</name>
    <message>
        <source>读取记录文件 %1 失败: %2</source>
        <translation>Reading the recording %1 failed: %2</translation>
    </message>
    <message>
        <source>记录文件 %1 中没有可读的数据行</source>
        <translation>The recording %1 holds no row that can be read</translation>
    </message>
    <message>
        <source>文件 %1, %2 行, 从 %3 到 %4</source>
        <translation>File %1, %2 rows, from %3 to %4</translation>
    </message>
    <message>
        <source>%1 个标记</source>
        <translation>%1 markers</translation>
    </message>
    <message>
        <source>%1 行无法读取, 已跳过(第一处在第 %2 行)</source>
        <translation>%1 rows could not be read and were skipped (the first at line %2)</translation>
    </message>
    <message>
        <source>最后一行不完整, 已忽略</source>
        <translation>the last line is incomplete and was left out</translation>
    </message>
</context>
<context>
    <name>RecordingReader</name>
    <message>
        <source>文件 %1 不是温度记录文件(首行不是 %2)</source>
        <translation>The file %1 is no temperature recording (its first line is not %2)</translation>
    </message>
    <message>
        <source>无法打开记录文件 %1: %2</source>
        <translation>Cannot open the recording %1: %2</translation>
    </message>
</context>
<context>
    <name>RecordingReview</name>
    <message>
        <source>打开记录</source>
        <translation>Open a recording</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>正在读取记录 %1…</source>
        <translation>Reading the recording %1…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>是一个目录</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>是一个管道, 不是普通文件</source>
        <translation>is a pipe, not a regular file</translation>
    </message>
    <message>
        <source>是一个设备, 不是普通文件</source>
        <translation>is a device, not a regular file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>超出磁盘配额</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>文件超过允许的大小</source>
        <translation>file larger than allowed</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>文件或目录不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>路径中有一项不是目录</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>磁盘读写错误</source>
        <translation>disk input/output error</translation>
    </message>
    <message>
        <source>文件所在的设备已不可用</source>
        <translation>the file&apos;s device is no longer available</translation>
    </message>
    <message>
        <source>系统错误 %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ReplyCycle</name>
    <message>
        <source>串口未打开!</source>
        <translation>The port is not open!</translation>
    </message>
    <message>
        <source>发送: <byte value="xd"/>
</source>
        <translation>Sent: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>其他设备的数据: </source>
        <translation>Data from another device: </translation>
    </message>
    <message>
        <source>应答无法对应: </source>
        <translation>Reply cannot be matched: </translation>
    </message>
    <message>
        <source>接收数据无效: </source>
        <translation>Invalid data received: </translation>
    </message>
    <message>
        <source>接收: <byte value="xd"/>
</source>
        <translation>Received: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>异常应答: </source>
        <translation>Exception reply: </translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
</context>
<context>
    <name>ReplyMatch</name>
    <message>
        <source>%1 非法功能</source>
        <translation>%1 illegal function</translation>
    </message>
    <message>
        <source>%1 非法数据地址</source>
        <translation>%1 illegal data address</translation>
    </message>
    <message>
        <source>%1 非法数据值</source>
        <translation>%1 illegal data value</translation>
    </message>
    <message>
        <source>%1 从站设备故障</source>
        <translation>%1 server device failure</translation>
    </message>
    <message>
        <source>%1 未知异常</source>
        <translation>%1 unknown exception</translation>
    </message>
</context>
<context>
    <name>SearchController</name>
    <message>
        <source>开始检测: COM-%1, 波特率 = %2</source>
        <translation>Trying: COM-%1, baud rate = %2</translation>
    </message>
    <message>
        <source>完成检测: COM-%1, 波特率 = %2, %3</source>
        <translation>Tried: COM-%1, baud rate = %2, %3</translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>module answered</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>收到: <byte value="xd"/>
    %1</source>
        <translation>Received: <byte value="xd"/>
    %1</translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Search finished!</translation>
    </message>
</context>
<context>
    <name>SensorTypePanel</name>
    <message>
        <source>请选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取CH%1</source>
        <translation>Read %1</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Please select first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>读取CH%1</source>
        <comment>full caption</comment>
        <translation>Read CH%1</translation>
    </message>
</context>
<context>
    <name>StationAddressPanel</name>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>站地址无效!</source>
        <translation>Invalid station address!</translation>
    </message>
</context>
<context>
    <name>TemperaturePanel</name>
    <message>
        <source>读取CH%1</source>
        <translation>Read %1</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>读取CH%1</source>
        <comment>full caption</comment>
        <translation>Read CH%1</translation>
    </message>
</context>
<context>
    <name>TextRules</name>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
</context>
<context>
    <name>TrendLimits</name>
    <message>
        <source>超上限 %1</source>
        <translation>above the upper limit %1</translation>
    </message>
    <message>
        <source>超下限 %1</source>
        <translation>below the lower limit %1</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>1分钟</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>10分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>1小时</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>QX40-K 温度曲线</source>
        <translation>QX40-K temperature trend</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>标记文字:</source>
        <translation>Marker text:</translation>
    </message>
    <message>
        <source>时间范围</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>暂停: 曲线停在此刻, 数据照常记录; 跟随: 显示最新数据</source>
        <translation>Pause: the chart stops at this moment while the data is still recorded; Follow: shows the newest data</translation>
    </message>
    <message>
        <source>显示全部数据 (Esc); 拖动矩形或滚轮缩放, 右键拖动平移</source>
        <translation>Show all the data (Esc); drag a rectangle or turn the wheel to zoom, drag with the right button to pan</translation>
    </message>
    <message>
        <source>标记…</source>
        <translation>Marker…</translation>
    </message>
    <message>
        <source>在此刻加一条带文字的竖线, 并写入正在进行的记录</source>
        <translation>Adds a vertical line with a text at this moment, also into the recording under way</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清除曲线, 开始新的曲线</source>
        <translation>Clears the trend and starts a new one</translation>
    </message>
    <message>
        <source>限值…</source>
        <translation>Limits…</translation>
    </message>
    <message>
        <source>导出数据…</source>
        <translation>Export data…</translation>
    </message>
    <message>
        <source>把所显示时间内的数据和标记存为 CSV 记录文件</source>
        <translation>Saves the data and markers of the time shown as a CSV recording</translation>
    </message>
    <message>
        <source>打开记录…</source>
        <translation>Open recording…</translation>
    </message>
    <message>
        <source>打开一个 CSV 温度记录文件, 在新窗口中查看</source>
        <translation>Opens a CSV temperature recording to view in a new window</translation>
    </message>
    <message>
        <source>导出图片…</source>
        <translation>Export picture…</translation>
    </message>
    <message>
        <source>模块 -3276.8℃ ▲</source>
        <translation>Module -3276.8℃ ▲</translation>
    </message>
    <message>
        <source>显示或隐藏此曲线</source>
        <translation>Show or hide this line</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>复制统计</source>
        <translation>Copy statistics</translation>
    </message>
    <message>
        <source>把所显示时间内各曲线的统计复制为文本</source>
        <translation>Copies each line&apos;s statistics over the time shown as text</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>温度曲线</source>
        <translation>temperature-trend</translation>
    </message>
    <message>
        <source>导出曲线图片</source>
        <translation>Export the trend picture</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>无法保存图片 %1</source>
        <translation>Cannot save the picture %1</translation>
    </message>
    <message>
        <source>温度数据</source>
        <translation>temperature-data</translation>
    </message>
    <message>
        <source>导出所显示的数据</source>
        <translation>Export the data shown</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>局部</source>
        <translation>Zoomed</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>QX40 热电偶型 调试软件 %1</source>
        <translation>QX40 Thermocouple Commissioning Tool %1</translation>
    </message>
    <message>
        <source>QX40-K 调试软件</source>
        <translation>QX40-K Commissioning Tool</translation>
    </message>
    <message>
        <source>本软件不支持43000波特率<byte value="xd"/>
自动查找功能只能接一个设备<byte value="xd"/>
8种热电偶类型可选择，<byte value="xd"/>
正负温测量，温度精确到一位小数点<byte value="xd"/>
</source>
        <translation>This tool does not support 43000 baud<byte value="xd"/>
Auto search needs a single device on the line<byte value="xd"/>
8 thermocouple types to choose from,<byte value="xd"/>
measures above and below zero, to a tenth of a degree<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>QX12温度变送模块调试软件 岚峰电子科技有限公司</source>
        <translation>QX12 temperature transmitter tool, Lanfeng Electronics</translation>
    </message>
</context>
</TS>
