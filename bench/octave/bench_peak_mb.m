% mb = bench_peak_mb (fn, nout): the most memory, in MB (10^6 bytes), that
% one call of fn with nout results (see bench_call) makes resident on top
% of what was resident before it: its results, its scratch, its
% temporaries. Writing into an
% array that exists adds nothing. Linux: the kernel's high-water mark of
% resident memory (VmHWM) is reset to the current level (VmRSS) through
% /proc/self/clear_refs right before the call. Run in a process whose
% allocator maps large blocks freshly (see bench_children); one page (4 KiB)
% granularity. fn runs once before, so that one-time costs (loading the
% module, the first call's setup) do not count.
function mb = bench_peak_mb (fn, nout)
  out = bench_call (fn, nout);
  out = [];
  % A measurement of nothing first, so that what measuring itself makes
  % resident (the first reads of /proc) is there before the real one.
  status_kb ("VmRSS"); reset_peak (); status_kb ("VmHWM");
  rss = status_kb ("VmRSS");
  reset_peak ();
  out = bench_call (fn, nout);
  mb = (status_kb ("VmHWM") - rss) * 1024 / 1e6;
end

function kb = status_kb (field)
  s = fileread ("/proc/self/status");
  kb = sscanf (regexp (s, [field ':\s*(\d+)'], "tokens", "once"){1}, "%d");
end

function reset_peak ()
  fid = fopen ("/proc/self/clear_refs", "w");
  if (fid < 0), error ("bench: cannot reset the peak (/proc/self/clear_refs)"); end
  fprintf (fid, "5");
  fclose (fid);
end
