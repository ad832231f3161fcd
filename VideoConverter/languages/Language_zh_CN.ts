<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<!-- Translations authored by hand: texts that carry no Chinese comment
     (forms, one support text) and texts whose comment is not usable as the
     translation (the "mailto:" scheme of a link must stay as it is). Every
     other Chinese text is taken from its comment at build time. -->
<context>
    <name>NoticeDialogClass</name>
    <message>
        <source>Notice</source>
        <translation>请注意</translation>
    </message>
    <message>
        <source>Don&apos;t show this message again.</source>
        <translation>不再显示此窗体</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>MyConversionDialogClass</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Total progress:</source>
        <translation>总进度:</translation>
    </message>
    <message>
        <source>Total progress</source>
        <translation>总进度</translation>
    </message>
    <message>
        <source>Time elapsed:</source>
        <translation>已用时间:</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Time left:</source>
        <translation>剩余时间:</translation>
    </message>
    <message>
        <source>00:00:08</source>
        <translation>00:00:08</translation>
    </message>
    <message>
        <source>Generated size:</source>
        <translation>已生成大小:</translation>
    </message>
    <message>
        <source>0MB</source>
        <translation>0MB</translation>
    </message>
    <message>
        <source>Shut down Computer After Conversion</source>
        <translation>转换完成后关闭计算机</translation>
    </message>
    <message>
        <source>Shut down computer after conversion</source>
        <translation>转换完成后关闭计算机</translation>
    </message>
    <message>
        <source>View Conversion Log</source>
        <translation>查看转换日志</translation>
    </message>
    <message>
        <source>Open output folder</source>
        <translation>打开输出文件夹</translation>
    </message>
    <message>
        <source>Cancel Conversion</source>
        <translation>取消转换</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>mailto:</source>
        <comment>发送邮件到:</comment>
        <translation>mailto:</translation>
    </message>
    <message>
        <source>mailto:</source>
        <comment>邮件地址</comment>
        <translation>mailto:</translation>
    </message>
    <message>
        <source>%1 &lt;br&gt;&lt;br&gt;1: Please contact &lt;a href=&quot;%2&quot;&gt;%3&lt;/a&gt; for help.&lt;br&gt;2: Please attach all files under the following folder in your email:&lt;br&gt; &lt;a href=&quot;%4&quot;&gt;%5&lt;/a&gt;. &lt;br&gt;</source>
        <translation>%1 &lt;br&gt;&lt;br&gt;1: 请联系 &lt;a href=&quot;%2&quot;&gt;%3&lt;/a&gt; 获得帮助.&lt;br&gt;2: 请在邮件中附上以下文件夹中的所有文件:&lt;br&gt; &lt;a href=&quot;%4&quot;&gt;%5&lt;/a&gt;. &lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>ProfileListFrame</name>
    <message>
        <source>Profile ListFrame</source>
        <translation>配置文件列表</translation>
    </message>
    <message>
        <source>Customize profile list.</source>
        <translation>自定义配置文件列表。</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Claim for new format.</source>
        <translation>申请新的格式。</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>申请</translation>
    </message>
    <message>
        <source>Show full profile list/cutsom profile list</source>
        <translation>显示完整的配置文件列表/自定义的配置文件列表</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>显示全部</translation>
    </message>
    <message>
        <source>One-level view mode or two-level view mode by default.</source>
        <translation>一级视图模式或默认的二级视图模式。</translation>
    </message>
    <message>
        <source>View Mode</source>
        <translation>视图模式</translation>
    </message>
    <message>
        <source>Input keywords.</source>
        <translation>输入关键字。</translation>
    </message>
</context>
<context>
    <name>frmProfileSettings</name>
    <message>
        <source>Profile Settings</source>
        <translation>配置文件设置</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>save the profile to custom category</source>
        <translation>将配置文件保存到自定义类别</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Codec:</source>
        <translation>编码器:</translation>
    </message>
    <message>
        <source>Size(pix):</source>
        <translation>尺寸(像素):</translation>
    </message>
    <message>
        <source>Bitrate(kbps):</source>
        <translation>比特率(kbps):</translation>
    </message>
    <message>
        <source>Frame rate(fps):</source>
        <translation>帧率(fps):</translation>
    </message>
    <message>
        <source>Sample rate(hz):</source>
        <translation>采样率(hz):</translation>
    </message>
    <message>
        <source>Bitrate(bps):</source>
        <translation>比特率(bps):</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>声道:</translation>
    </message>
    <message>
        <source>Information of source and target files.</source>
        <translation>源文件和目标文件的信息。</translation>
    </message>
    <message>
        <source>Previous task.</source>
        <translation>上一个任务。</translation>
    </message>
    <message>
        <source>Next task.</source>
        <translation>下一个任务。</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>Anaglyph :</source>
        <translation>立体 :</translation>
    </message>
    <message>
        <source>Side by Side(Half-Width)</source>
        <translation>左右(半宽)</translation>
    </message>
    <message>
        <source>Side by Side(Full)</source>
        <translation>左右(全宽)</translation>
    </message>
    <message>
        <source>Top and Bottom(Half-Height)</source>
        <translation>上下(半高)</translation>
    </message>
    <message>
        <source>Top and Bottom(Full)</source>
        <translation>上下(全高)</translation>
    </message>
    <message>
        <source>Depth: </source>
        <translation>深度: </translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>Switch Left Right</source>
        <translation>左右互换</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Reset the profile.</source>
        <translation>重置配置文件。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete the customized profile from Custom category.</source>
        <translation>从自定义类别中删除自定义的配置文件。</translation>
    </message>
</context>
<context>
    <name>frmProfileManager</name>
    <message>
        <source>Profile Manager</source>
        <translation>配置文件管理器</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Input keywords.</source>
        <translation>输入关键字。</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>申请</translation>
    </message>
    <message>
        <source>Submit your demands for new profile.</source>
        <translation>提交您对新配置文件的需求。</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
</context>
<context>
    <name>frmProfileSaveDialog</name>
    <message>
        <source>Input Dialog</source>
        <translation>输入对话框</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Name the profile.</source>
        <translation>为配置文件命名。</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>备注:</translation>
    </message>
    <message>
        <source>Add remarks.</source>
        <translation>添加备注。</translation>
    </message>
</context>
<context>
    <name>ProfilePopFrame</name>
    <message>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
    <message>
        <source>Select a profile for your tasks.</source>
        <translation>为您的任务选择一个配置文件。</translation>
    </message>
</context>
<context>
    <name>MyMainWindowClass</name>
    <message>
        <source>Load file(s)</source>
        <translation>加载文件</translation>
    </message>
    <message>
        <source>Add video</source>
        <translation>添加视频</translation>
    </message>
    <message>
        <source>Edit selected task</source>
        <translation>编辑选中的任务</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Subtitles:</source>
        <translation>字幕:</translation>
    </message>
    <message>
        <source>Subtitles Track</source>
        <translation>字幕轨道</translation>
    </message>
    <message>
        <source>forced subtitles</source>
        <translation>强制字幕</translation>
    </message>
    <message>
        <source>Audio:</source>
        <translation>音频:</translation>
    </message>
    <message>
        <source>Audio Track</source>
        <translation>音频轨道</translation>
    </message>
    <message>
        <source>Video:</source>
        <translation>视频:</translation>
    </message>
    <message>
        <source>Video Track</source>
        <translation>视频轨道</translation>
    </message>
    <message>
        <source>Move up  selected task</source>
        <translation>上移选中的任务</translation>
    </message>
    <message>
        <source>Move down selected task</source>
        <translation>下移选中的任务</translation>
    </message>
    <message>
        <source>Delete selected task</source>
        <translation>删除选中的任务</translation>
    </message>
    <message>
        <source>Clear task list</source>
        <translation>清空任务列表</translation>
    </message>
    <message>
        <source>Switch between File Mode and Title Mode</source>
        <translation>在文件模式和标题模式之间切换</translation>
    </message>
    <message>
        <source>Show  selected task properties</source>
        <translation>显示选中任务的属性</translation>
    </message>
    <message>
        <source>Task output format</source>
        <translation>任务输出格式</translation>
    </message>
    <message>
        <source>Customize output format</source>
        <translation>自定义输出格式</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Combine selected tasks into one file</source>
        <translation>将选中的任务合并成一个文件</translation>
    </message>
    <message>
        <source>Merge into one file</source>
        <translation>合并成一个文件</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>输出文件夹</translation>
    </message>
    <message>
        <source>Set output folder</source>
        <translation>设置输出文件夹</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Open the output folder</source>
        <translation>打开输出文件夹</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>格式:</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>输出:</translation>
    </message>
    <message>
        <source>Start conversion </source>
        <translation>开始转换 </translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
</context>
<context>
    <name>LiftWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Getting Started</source>
        <translation>入门指南</translation>
    </message>
    <message>
        <source>1. Click</source>
        <translation>1. 点击</translation>
    </message>
    <message>
        <source>or</source>
        <translation>或</translation>
    </message>
    <message>
        <source>to import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>2. Click &quot;Format&quot; box to select output format</source>
        <translation>2. 点击“格式”框选择输出格式</translation>
    </message>
    <message>
        <source>3. Click</source>
        <translation>3. 点击</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>to set output location</source>
        <translation>设置输出位置</translation>
    </message>
    <message>
        <source>4. Click</source>
        <translation>4. 点击</translation>
    </message>
    <message>
        <source>to start converting</source>
        <translation>开始转换</translation>
    </message>
</context>
<context>
    <name>MyOptionDialogClass</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Acceleration</source>
        <translation>加速</translation>
    </message>
    <message>
        <source>Conversion</source>
        <translation>转换</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>常规设置</translation>
    </message>
    <message>
        <source> If output file exists, please select </source>
        <translation> 如果输出文件已存在，请选择 </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source> Update Setting </source>
        <translation> 更新设置 </translation>
    </message>
    <message>
        <source>Auto Update</source>
        <translation>自动更新</translation>
    </message>
    <message>
        <source>Manual Update</source>
        <translation>手动更新</translation>
    </message>
    <message>
        <source>Update Every</source>
        <translation>更新间隔</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>天</translation>
    </message>
    <message>
        <source>Snapshot Settings</source>
        <translation>截图设置</translation>
    </message>
    <message>
        <source> Setting </source>
        <translation> 设置 </translation>
    </message>
    <message>
        <source>Save To:</source>
        <translation>保存到:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>格式:</translation>
    </message>
    <message>
        <source>PrintScreen Deinterlace</source>
        <translation>截图去隔行</translation>
    </message>
    <message>
        <source>Acceleration Settings</source>
        <translation>加速设置</translation>
    </message>
    <message>
        <source>Learn More ...</source>
        <translation>了解更多 ...</translation>
    </message>
    <message>
        <source>Enable GPU Decode Acceleration</source>
        <translation>启用 GPU 解码加速</translation>
    </message>
    <message>
        <source>Enable GPU Encode Acceleration</source>
        <translation>启用 GPU 编码加速</translation>
    </message>
    <message>
        <source>Conversion Settings</source>
        <translation>转换设置</translation>
    </message>
    <message>
        <source> CPU </source>
        <translation> CPU </translation>
    </message>
    <message>
        <source>Convert using all cores</source>
        <translation>使用所有核心转换</translation>
    </message>
    <message>
        <source>Convert using the least core number</source>
        <translation>使用最少的核心数转换</translation>
    </message>
    <message>
        <source>Customize core number:</source>
        <translation>自定义核心数:</translation>
    </message>
    <message>
        <source> Process </source>
        <translation> 进程 </translation>
    </message>
    <message>
        <source>Maximum Simultaneous Running Processes:</source>
        <translation>最大同时运行进程数:</translation>
    </message>
</context>
<context>
    <name>AutosplitboxClass</name>
    <message>
        <source>autosplitbox</source>
        <translation>自动分割</translation>
    </message>
    <message>
        <source> Maximum File Size  </source>
        <translation> 最大文件大小  </translation>
    </message>
    <message>
        <source>( GBit )</source>
        <translation>( GB )</translation>
    </message>
    <message>
        <source>Don&apos;t show this again</source>
        <translation>不再显示</translation>
    </message>
</context>
<context>
    <name>CEjectCDRom</name>
    <message>
        <source>CEjectCDRom</source>
        <translation>弹出光盘</translation>
    </message>
    <message>
        <source>Kill All And Eject</source>
        <translation>结束全部并弹出</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AboutDialogClass</name>
    <message>
        <source>AboutDialog</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>HomePage:</source>
        <translation>主页:</translation>
    </message>
    <message>
        <source>Support:</source>
        <translation>技术支持:</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Warning: this computer program is protected by copyright law and international treaties. Unauthorized reproduction or distribution of this program, or any portion of it, may result in severe civil and criminal penalties, and will be prosecuted to the maximum extent possible under the law.</source>
        <translation>警告：本计算机程序受著作权法和国际条约保护。未经授权复制或分发本程序或其任何部分，将受到严厉的民事和刑事处罚，并将在法律允许的最大范围内被起诉。</translation>
    </message>
</context>
<context>
    <name>MyWebViewClass</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Don&apos;t show this again</source>
        <translation>不再显示</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source> OK</source>
        <translation> 确定</translation>
    </message>
</context>
<context>
    <name>PreviewFrameClass</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Capture </source>
        <translation>截图 </translation>
    </message>
    <message>
        <source>Open Capture Output Folder</source>
        <translation>打开截图输出文件夹</translation>
    </message>
</context>
<context>
    <name>MyPlayerCtrWidgetClass</name>
    <message>
        <source>MyPlayerCtrWidget</source>
        <translation>播放控制</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一个</translation>
    </message>
    <message>
        <source>Play&amp;Pause</source>
        <translation>播放/暂停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一个</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Show Normal</source>
        <translation>正常显示</translation>
    </message>
</context>
<context>
    <name>MySliderWidgetClass</name>
    <message>
        <source>MySliderWidget</source>
        <translation>音量</translation>
    </message>
</context>
</TS>
