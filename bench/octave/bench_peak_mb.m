% mb = bench_peak_mb (fn, nout): the most memory, in MB (10^6 bytes), that
% one call of fn with nout results (see bench_call) makes resident on top
% of what was resident before it: its results, its scratch, its
% temporaries. Writing into an
% array that exists adds nothing.
% mb = bench_peak_mb (fn, nout, pids): the same summed over this process
% and the processes PIDS (workers the call uses), each measured alike. Linux: the kernel's high-water mark of
% resident memory (VmHWM) is reset to the current level (VmRSS) through
% /proc/self/clear_refs right before the call. Run in a process whose
% allocator maps large blocks freshly (see bench_children); one page (4 KiB)
% granularity. fn runs once before, so that one-time costs (loading the
% module, the first call's setup) do not count.
function mb = bench_peak_mb (fn, nout, pids)
  if (nargin < 3), pids = []; end
  procs = [{"self"}, arrayfun(@num2str, pids(:)', "UniformOutput", false)];
  out = bench_call (fn, nout);
  out = [];
  % A measurement of nothing first, so that what measuring itself makes
  % resident (the first reads of /proc) is there before the real one.
  for p = procs
    status_kb (p{1}, "VmRSS"); reset_peak (p{1}); status_kb (p{1}, "VmHWM");
  end
  rss = cellfun (@(p) status_kb (p, "VmRSS"), procs);
  cellfun (@reset_peak, procs);
  out = bench_call (fn, nout);
  mb = sum (cellfun (@(p) status_kb (p, "VmHWM"), procs) - rss) * 1024 / 1e6;
end

function kb = status_kb (proc, field)
  s = fileread (["/proc/" proc "/status"]);
  kb = sscanf (regexp (s, [field ':\s*(\d+)'], "tokens", "once"){1}, "%d");
end

function reset_peak (proc)
  fid = fopen (["/proc/" proc "/clear_refs"], "w");
  if (fid < 0), error ("bench: cannot reset the peak (/proc/%s/clear_refs)", proc); end
  fprintf (fid, "5");
  fclose (fid);
end
